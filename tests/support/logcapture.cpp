/*
 * Takes over the log sink and the global debug level while an object lives; its end restores the
 * level but clears the sink.
 */
#include "logcapture.h"

#include "zan_log.h"

LogCapture::LogCapture(int8_t debugLevel)
    : m_savedLevel(ZAN_Comm_Debug)
{
    ZAN_Comm_Debug = debugLevel;
    ZAN_SetLogSink(&LogCapture::sink, this);
}

LogCapture::~LogCapture()
{
    ZAN_SetLogSink(nullptr, nullptr);
    ZAN_Comm_Debug = m_savedLevel;
}

bool LogCapture::contains(const QString& text) const
{
    return count(text) > 0;
}

int LogCapture::count(const QString& text) const
{
    int n = 0;
    // A line counts once, even when it holds the text twice.
    for (const QString& line : m_lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

void LogCapture::sink(const char* text, int, void* context)
{
    static_cast<LogCapture*>(context)->m_lines.append(QString::fromLatin1(text));
}

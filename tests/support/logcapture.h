#pragma once

// Captures what the library's log prints, so tests can assert exact texts.

#include <QStringList>
#include <cstdint>

class LogCapture
{
public:
    explicit LogCapture(int8_t debugLevel = 0);
    ~LogCapture();

    const QStringList& lines() const { return m_lines; }
    QString all() const { return m_lines.join(QString()); }
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    void clear() { m_lines.clear(); }

private:
    static void sink(const char* text, int level, void* context);

    QStringList m_lines;
    int8_t m_savedLevel;
};

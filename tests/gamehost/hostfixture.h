#pragma once

// What the host's tests share: the recording QML root (how imageSource
// changes and which root functions the host calls), a sound sink that
// records what would play, and a game that records its hot spots and timer
// ticks.

#include "recordingroot.h"
#include "soundsink.h"
#include "tarrowgame.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

// Each sound started is a line "play <url> <volume> <game|table>"; each one
// cut off or released is "stop <url>".
class RecordingSoundSink : public SoundSink
{
public:
    QStringList events;

    std::unique_ptr<SoundPlayback> play(const QUrl& url, int volume, bool gameRole) override
    {
        events << QStringLiteral("play %1 %2 %3").arg(url.toString()).arg(volume).arg(gameRole ? "game" : "table");
        return std::make_unique<Playback>(this, url);
    }

private:
    class Playback : public SoundPlayback
    {
    public:
        Playback(RecordingSoundSink* sink, const QUrl& url) : m_sink(sink), m_url(url) {}
        ~Playback() override { m_sink->events << QStringLiteral("stop ") + m_url.toString(); }

    private:
        RecordingSoundSink* m_sink;
        QUrl m_url;
    };
};

class RecordingGame : public TarrowGame
{
    Q_OBJECT

public:
    QList<int> spots;
    QList<unsigned> ticks;
    void HotSpot(int id) override { spots << id; }
    void OnTimerFired(unsigned int id) override { ticks << id; }
};

#pragma once

// Where game and table sounds go: one small seam in front of Qt Multimedia.
// The host asks the sink to start a sound and keeps what it answers; letting
// go of that playback stops the sound. The program uses MediaSoundSink; tests
// use a sink that records what would play, so they need no audio device, and
// a machine without audio output runs the same code silently.

#include <QUrl>

#include <memory>

class QMediaPlayer;

class SoundPlayback
{
public:
    virtual ~SoundPlayback() = default; // stops the sound if it still plays
};

class SoundSink
{
public:
    virtual ~SoundSink() = default;
    // Starts the sound at url; volume 0 to 100; gameRole marks a game sound
    // (table sounds carry no role).
    virtual std::unique_ptr<SoundPlayback> play(const QUrl& url, int volume, bool gameRole) = 0;
};

// One QMediaPlayer per sound started. Without an audio device or a media
// back end the player reports an error and stays silent; nothing is shown.
class MediaSoundSink : public SoundSink
{
public:
    std::unique_ptr<SoundPlayback> play(const QUrl& url, int volume, bool gameRole) override;
};

class MediaPlayback : public SoundPlayback
{
public:
    MediaPlayback(const QUrl& url, int volume, bool gameRole);
    ~MediaPlayback() override;
    QMediaPlayer* player() const { return m_player; }

private:
    QMediaPlayer* m_player; // owned; no QObject parent
};

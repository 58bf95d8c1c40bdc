/*
 * Plays each sound through a QMediaPlayer of its own, which lives as long as the playback object
 * handed back.
 */
#include "soundsink.h"

#include <QAudio>
#include <QMediaContent>
#include <QMediaPlayer>

std::unique_ptr<SoundPlayback> MediaSoundSink::play(const QUrl& url, int volume, bool gameRole)
{
    return std::make_unique<MediaPlayback>(url, volume, gameRole);
}

MediaPlayback::MediaPlayback(const QUrl& url, int volume, bool gameRole)
    : m_player(new QMediaPlayer)
{
    // The role has to be set before setMedia, or Qt does not apply it.
    if (gameRole)
        m_player->setAudioRole(QAudio::GameRole);
    m_player->setMedia(QMediaContent(url));
    m_player->setVolume(volume);
    m_player->play();
}

MediaPlayback::~MediaPlayback()
{
    m_player->stop();
    delete m_player;
}

/*
 * Runs one GET and ends in fileDownloaded both when the reply finishes and when the deadline
 * aborts it.
 */
#include "filedownloader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

FileDownloader::FileDownloader(QUrl url, QObject* parent, int timeoutMs)
    : QObject(parent)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Set before the abort, because abort() finishes the reply and fileDownloaded then reads
        // this flag.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    m_reply = m_manager.get(QNetworkRequest(url));
    m_deadline.start(timeoutMs);
}

FileDownloader::~FileDownloader()
{
    m_deadline.stop();
    if (m_reply) {
        // Disconnected first, so the abort cannot call fileDownloaded and emit from an object
        // being destroyed.
        disconnect(&m_manager, nullptr, this, nullptr);
        m_reply->abort();
    }
}

void FileDownloader::fileDownloaded(QNetworkReply* reply)
{
    m_deadline.stop();
    // A reply cut off by the deadline may hold a partial picture: keep none.
    m_downloadedData = m_timedOut ? QByteArray() : reply->readAll();
    m_done = true;
    m_reply = nullptr;
    reply->deleteLater();
    emit downloaded();
}

QByteArray FileDownloader::downloadedData() const
{
    return m_downloadedData;
}

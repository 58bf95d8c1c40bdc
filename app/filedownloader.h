#pragma once

// Fetches one URL (a picture) with a GET when constructed; done() turns true
// when the reply is in or the deadline has passed.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

class FileDownloader : public QObject
{
    Q_OBJECT

public:
    // A download that has not finished after timeoutMs ends with no bytes.
    explicit FileDownloader(QUrl url, QObject* parent = nullptr, int timeoutMs = kDefaultTimeoutMs);
    ~FileDownloader() override;

    QByteArray downloadedData() const;
    bool done() const { return m_done; }
    bool timedOut() const { return m_timedOut; }

    static constexpr int kDefaultTimeoutMs = 30000;

signals:
    // The download has ended (reply in, or deadline passed).
    void downloaded();

private slots:
    void fileDownloaded(QNetworkReply* reply);

private:
    bool m_done = false;
    bool m_timedOut = false;
    QByteArray m_downloadedData;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
};

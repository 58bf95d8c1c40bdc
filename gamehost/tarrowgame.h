#pragma once

// The base of game modules: the interface through which the lobby drives a
// table's game, and the host services the module draws, times and talks
// with. The lobby keeps one object per table where the member plays or
// watches, and deletes them when it shuts down.

#include <QObject>

class TarrowGame : public QObject
{
    Q_OBJECT

public:
    explicit TarrowGame(QObject* parent = nullptr);
    ~TarrowGame() override;

    int tableNumber = 0;
};

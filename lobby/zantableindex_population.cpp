// The population questions the lobby page asks the table model: the head
// count, the stored form of a typed name and the member's own rights.

#include "zanmobilelobby.h"
#include "zantableindex.h"

int ZANTableIndex::getLobbyPlayerCount() const
{
    return m_population.getLobbyPlayerCount();
}

QString ZANTableIndex::getNormalizedUsername(QString uname) const
{
    return m_population.normalizeUserName(uname);
}

int ZANTableIndex::getMyPermits() const
{
    // The page keeps the word in an int property; the bits pass unchanged.
    return m_lobby ? static_cast<int>(m_lobby->getMyPermits()) : 0;
}

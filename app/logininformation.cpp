/*
 * Reads a split login reply by position: front fields go through field(), trailing ones through
 * fromEnd(), which turns a distance from the end into an index or -1. Because field() answers
 * empty text for -1, the accessors can be chained without range checks of their own.
 * storeInstallationIds() copies what the reply carries into the settings.
 */
#include "logininformation.h"

#include "zan_settings.h"

#include <utility>

namespace {

// Fields 0 and 1 are the status word and the about text; the ids counted from
// the end must lie beyond them or the reply does not carry them.
constexpr int kFirstTrailingField = 2;

} // namespace

LoginInformation::LoginInformation(QStringList fields)
    : m_fields(std::move(fields))
{
}

QString LoginInformation::field(int index) const
{
    return index >= 0 && index < m_fields.size() ? m_fields.at(index) : QString();
}

QString LoginInformation::message() const
{
    return field(4) + field(5) + QStringLiteral("\r\n") + field(3);
}

int LoginInformation::fromEnd(int position) const
{
    // With five fields, position 3 gives index 2, the first one allowed; with four it gives 1, the
    // about text, so the answer is -1.
    const int index = m_fields.size() - position;
    return index >= kFirstTrailingField ? index : -1;
}

bool LoginInformation::hasOriginalId() const
{
    const int index = fromEnd(status() == QLatin1String("updateonly") ? 2 : 3);
    bool ok = false;
    // The conversion runs only for its ok flag: an id of 0 counts as present, which originalId()
    // alone cannot tell from a missing one.
    if (index >= 0)
        field(index).toInt(&ok);
    return ok;
}

int LoginInformation::originalId() const
{
    if (!hasOriginalId())
        return 0;
    return field(fromEnd(status() == QLatin1String("updateonly") ? 2 : 3)).toInt();
}

bool LoginInformation::hasUuid() const
{
    return fromEnd(1) >= 0;
}

QString LoginInformation::uuid() const
{
    return hasUuid() ? field(fromEnd(1)) : QString();
}

bool LoginInformation::isStaff() const
{
    return uuid() == QLatin1String("1");
}

bool LoginInformation::storeInstallationIds(ZANSettings& store) const
{
    static const QStringList kWordsWithIds = {
        QStringLiteral("current"), QStringLiteral("updatepreferred"),
        QStringLiteral("updateonly"), QStringLiteral("notallowed"),
    };
    if (!kWordsWithIds.contains(status()))
        return false;
    bool stored = false;
    if (hasUuid()) {
        store.setAnyValue(QStringLiteral("UUID"), uuid());
        stored = true;
    }
    if (hasOriginalId()) {
        store.setAnyValue(QStringLiteral("OriginalID"), originalId());
        stored = true;
    }
    return stored;
}

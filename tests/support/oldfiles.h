#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Data files as older releases left them, made from today's templates through the database layer:
// what each release lacked is taken away again. A tag of the version chain gives that release's
// schema; a Null tag the oldest one; any other tag a later release's, which is today's.
namespace OldFiles {

// The version tags in chain order, oldest first ("LQ99.10" just before "LQ1999.10").
const QStringList& chainTags();

// A central file at path whose Version field holds tag (Null without one), with the schema of
// schemaTag, or of the tag itself when none is given.
void makeCentral(const QString& path, const std::optional<QString>& tag,
                 const std::optional<QString>& schemaTag = std::nullopt);
// The same for a taxpayer file.
void makeTaxpayer(const QString& path, const std::optional<QString>& tag,
                  const std::optional<QString>& schemaTag = std::nullopt);

// Replaces the stored queries that find a sale's or an event's rows by day with the forms that files
// of the current tag were written with before: they compared the stored date's text with the day.
void useTextDayQueries(const QString& path);

} // namespace OldFiles

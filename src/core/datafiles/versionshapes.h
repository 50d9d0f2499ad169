#pragma once

// The schema of each version the program's data files have had, made from today's templates: what a
// version lacked is taken away again, as the version chain (update.h) adds it. The repair rebuilds a
// damaged file of an older version on its own version's schema, so that the chain can bring it on
// when the file is next opened.

#include "platform/db/database.h"
#include "platform/db/fileops.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>

enum class DataFileKind
{
    Central,
    Taxpayer
};

// The version tags of the chain, oldest first ("LQ99.10" just before "LQ1999.10").
const QStringList& VersionTags();

// Gives the open file, made from the current template of its kind, the schema and stored queries of
// the version schemaTag names: the oldest for a Null tag, today's for a tag outside the chain.
void ShapeAsVersion(Database& db, DataFileKind kind, const Value& schemaTag);

// The path of the kind's current template beside the program.
QString CurrentTemplate(DataFileKind kind);

// Fills file with a copy of the kind's current template shaped as the version tag names, with tag as
// its version. Raises what the file operations and the layer raise.
void MakeTemplateOfVersion(FileOps::SiblingTemp& file, DataFileKind kind, const Value& tag);

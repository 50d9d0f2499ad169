#pragma once

// A post that reads, checks and writes under its file's write lock never waits for the user while it
// holds the lock: another program writing the same file would wait on the lock meanwhile, and fail.
// What the post's check finds for the user, a refusal or a question, is shown once the post's
// transaction is rolled back and the lock let go. A question answered Yes lets the post run again
// from the start under a new lock, where all it read and checked is read and checked again, with that
// answer given; a refusal or any answer but Yes ends the post with nothing written.

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Database;
class LqError;
class Workspace;
class WriteTransaction;

// A box a post shows before it can go on: OK alone for a refusal, Yes and No for a question. The key
// tells one question from another, so that a question answered Yes is not asked again in the post.
struct PostBox
{
    QString text;
    int style = 0;
    QString title;
    QString key;
};

// Shows the box through the interaction seam and gives the answer.
int ShowPostBox(const PostBox& box);

// The title of a post's refusal of something another program removed from under it.
inline constexpr const char* REMOVED_BY_OTHER_PROGRAM = "Removed by another program";
// The refusal of a post whose taxpayer file, at path, another program removed or renamed another
// file over since it was opened: nothing it writes would reach the file the taxpayer has now.
PostBox FileReplacedRefusal(const QString& path);
// The same for the central file, which only a new start of the program opens again.
PostBox CentralFileReplacedRefusal(const QString& path);
// The refusal of a write that failed on a file no longer the one opened (LqError::isFileReplaced),
// for the open file it was: the central file's, else the taxpayer's.
PostBox ReplacedFileRefusal(const LqError& error);

// The keys of the questions answered Yes so far.
using PostAnswers = QSet<QString>;

// One run of a post inside the write transaction begun for it: it reads, checks and writes, and
// commits; or it returns the box to show first, leaving the transaction to be rolled back. It never
// returns a question whose key is among the answers.
using PostAttempt = std::function<std::optional<PostBox>(WriteTransaction& post, const PostAnswers& yes)>;

enum class PostEnd
{
    Ran, // an attempt went to its end with nothing to show, committed or not
    Refused, // a refusal was shown
    Declined, // a question was answered with something other than Yes
    FileReplaced, // the file was removed or replaced by another program: refused, with nothing written
};

// Runs the post's attempts, each under a new write lock on the file, until one needs nothing shown.
// Once each lock is held the file is looked at: when another program has removed it, renamed another
// file over it or copied another taxpayer's over it, the attempt does not run (or, replaced while it
// ran, its failure is taken for that) and ReplacedFileRefusal is shown. Only with no transaction open on the
// workspace, so that rolling an attempt back lets the lock go: inside one it would show its boxes under that
// transaction's lock, so it raises instead (5), with nothing run and the open transaction left as it
// was.
PostEnd RunLockedPost(Workspace& ws, Database& file, const PostAttempt& attempt);

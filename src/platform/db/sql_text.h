#pragma once

#include <QString>

#include <vector>

namespace db {

// SQL text cut into what the archive reads as code and what it does not: string literals
// ('...', a doubled '' inside, and the q'{...}' form with its own delimiters), quoted names
// ("..."), line comments (-- up to the end of the line, which stays with the code) and block
// comments (/* ... */). Whatever looks at the words of a statement (its parameters, its
// terminators, its first word) walks these parts, so that nothing inside a literal or a comment is
// ever taken for code.
enum class SqlPart { Code, Literal, QuotedName, LineComment, BlockComment };

struct SqlSegment
{
    SqlPart kind = SqlPart::Code;
    qsizetype start = 0;
    qsizetype length = 0;
    // False for a literal, quoted name or block comment that the text never closes: it runs
    // to the end of the text.
    bool closed = true;
};

// The parts of the text, in order, covering it whole.
std::vector<SqlSegment> scanSql(const QString& sql);

// The words of a statement as the archive reads them: every comment replaced by a blank (so
// that GEN_ID/**/(...) or NEXT--...<newline>VALUE keep their words apart), every literal and
// quoted name by " x " (their contents are no words). A line comment ends at a carriage
// return as well as at a line feed; a literal or comment left open ends the words.
QString sqlWords(const QString& sql);

// True when the statement steps a generator, GEN_ID(...) or NEXT VALUE FOR, however its words
// are spaced, cased or split by comments. A generator stands outside every transaction: a
// reading statement that calls one moves the archive's counters even when it is rolled back.
bool callsGenerator(const QString& sql);

} // namespace db

#pragma once

#include <QString>

#include <vector>

namespace db {

// SQL text cut into what the archive reads as code and what it does not: string literals
// ('...', a doubled '' inside), quoted names ("..."), line comments (-- up to the end of the
// line, which stays with the code) and block comments (/* ... */). Whatever looks at the
// words of a statement (its parameters, its terminators, its first word) walks these parts,
// so that nothing inside a literal or a comment is ever taken for code.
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

} // namespace db

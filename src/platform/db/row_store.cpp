/*
 * Keeps compact copies of a query's rows in memory, so they can be read in any order after the
 * cursor has moved on. reset() takes over the column descriptions, append() packs the row standing
 * in the query's buffer into chunked memory, and value() finds and converts one value. The query
 * must still have the columns it had at reset() when rows are appended. Blob contents live in a
 * separate list, to which the rows refer by index.
 */
#include "platform/db/row_store.h"

#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace db {

using detail::FieldInfo;

namespace {

// A row is its null flags, one bit a column, then the values that are not null one after the
// other: variable texts and CHAR texts (blanks of the padding dropped) as a 16-bit length and
// their bytes, blobs as the index of their value, the rest as the archive sends them.
constexpr size_t kFirstChunk = 4096;
constexpr size_t kLargestChunk = size_t{1} << 20;
// All bits set, a size no stored value can have.
constexpr size_t kNull = ~size_t{0};

// Copied rather than read through a pointer, because packed values start at any address, aligned
// or not.
unsigned short length16(const unsigned char* p)
{
    unsigned short n;
    std::memcpy(&n, p, sizeof n);
    return n;
}

} // namespace

struct RowStore::Impl
{
    // The columns as the rows hold them: CHAR texts are kept as variable texts.
    std::vector<FieldInfo> columns;
    size_t flagBytes = 0;
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    size_t chunkSize = 0;
    size_t used = 0; // of the last chunk
    // These point into the chunks. A chunk is never resized, and growing the list moves only the
    // owning pointers, so they hold until forget().
    std::vector<const unsigned char*> rows;
    std::vector<QVariant> blobs;
    std::vector<size_t> sizes; // of the values of the row being appended, or kNull

    // Nulls and text lengths shift the values behind them, so offsets differ from row to row.
    // Those of the last row read are kept, which makes reading a row column by column cheap.
    // value() changes them although it is const.
    mutable int offsetsRow = -1;
    mutable std::vector<int> offsets; // of that row's values; -1 for a null

    // Gives uninitialised bytes; a row never spans two chunks, so the unused end of the previous
    // one is left.
    unsigned char* take(size_t size)
    {
        if (chunks.empty() || used + size > chunkSize) {
            // Chunks grow from 4096 to 8192 and so on up to 1 MiB. A larger row gets a chunk of
            // exactly its size, and the next chunk is 1 MiB again.
            chunkSize = std::max(size, chunks.empty() ? kFirstChunk
                                                      : std::min(chunkSize * 2, kLargestChunk));
            chunks.emplace_back(new unsigned char[chunkSize]);
            used = 0;
        }
        unsigned char* p = chunks.back().get() + used;
        used += size;
        return p;
    }

    // Must agree with the sizes append() writes, since value() steps from one value to the next by
    // it. CHAR needs no case because reset() has turned it into SQL_VARYING.
    size_t storedSize(const FieldInfo& c, const unsigned char* p) const
    {
        switch (c.sqlType) {
        case SQL_VARYING:
            return 2 + length16(p);
        case SQL_BLOB:
            return sizeof(quint32);
        default:
            return c.length;
        }
    }

    void forget()
    {
        chunks.clear();
        chunkSize = used = 0;
        rows.clear();
        blobs.clear();
        // Otherwise a new row with the same number would be read with the old row's offsets.
        offsetsRow = -1;
    }
};

RowStore::RowStore() : d(std::make_unique<Impl>()) {}

RowStore::~RowStore() = default;

void RowStore::reset(const Query& query)
{
    d->forget();
    d->columns = query.d->fields;
    for (FieldInfo& c : d->columns)
        if (c.sqlType == SQL_TEXT)
            c.sqlType = SQL_VARYING;
    // Rounded up to whole bytes: 8 columns need 1, 9 need 2.
    d->flagBytes = (d->columns.size() + 7) / 8;
    d->sizes.assign(d->columns.size(), kNull);
    d->offsets.assign(d->columns.size(), -1);
}

void RowStore::clear()
{
    d->forget();
    d->columns.clear();
    d->flagBytes = 0;
}

// Works in two passes: the first measures each value so that the row can be taken in one piece,
// the second copies.
void RowStore::append(const Query& query)
{
    const Query::Impl& q = *query.d;
    const size_t n = d->columns.size();
    const unsigned char* buf = q.outBuf.data();
    size_t total = d->flagBytes;
    for (size_t i = 0; i < n; ++i) {
        const FieldInfo& f = q.fields[i];
        short nullFlag = 0;
        std::memcpy(&nullFlag, buf + f.nullOffset, sizeof nullFlag);
        size_t size = kNull;
        // When the query stands on no row, every column counts as null.
        if (q.onRow && f.sqlType != SQL_NULL && nullFlag == 0) {
            const unsigned char* p = buf + f.offset;
            switch (f.sqlType) {
            case SQL_TEXT: {
                size_t len = f.length;
                // A ten-byte CHAR holding "AB" and eight blanks takes 2 + 2 = 4 bytes. Binary
                // (OCTETS) columns keep every byte, as a trailing 0x20 may be data.
                if (f.charset != detail::kCharsetOctets)
                    while (len > 0 && p[len - 1] == ' ')
                        --len;
                size = 2 + len;
                break;
            }
            case SQL_VARYING:
                size = 2 + length16(p);
                break;
            case SQL_BLOB:
                size = sizeof(quint32);
                break;
            default:
                size = f.length;
            }
        }
        d->sizes[i] = size;
        if (size != kNull)
            total += size;
    }

    unsigned char* row = d->take(total);
    // Only the flags need clearing; the value bytes are all written below.
    std::memset(row, 0, d->flagBytes);
    unsigned char* out = row + d->flagBytes;
    for (size_t i = 0; i < n; ++i) {
        const size_t size = d->sizes[i];
        if (size == kNull) {
            // Column 10 sets bit 2 of byte 1. A null takes no other space.
            row[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
            continue;
        }
        const FieldInfo& f = q.fields[i];
        const unsigned char* p = buf + f.offset;
        switch (f.sqlType) {
        case SQL_TEXT: {
            const auto len = static_cast<unsigned short>(size - 2);
            std::memcpy(out, &len, 2);
            std::memcpy(out + 2, p, len);
            break;
        }
        case SQL_BLOB: {
            const auto index = static_cast<quint32>(d->blobs.size());
            // The buffer holds only the blob's identifier, so the value is fetched now, while the
            // query still stands on this row. The index was taken just before, so it is the
            // position the value gets here.
            d->blobs.push_back(query.field(static_cast<int>(i)).asVariant());
            std::memcpy(out, &index, sizeof index);
            break;
        }
        default:
            std::memcpy(out, p, size);
        }
        out += size;
    }
    // Added last: if reading a blob throws, the unfinished row is never visible.
    d->rows.push_back(row);
}

int RowStore::rowCount() const
{
    return static_cast<int>(d->rows.size());
}

int RowStore::fieldCount() const
{
    return static_cast<int>(d->columns.size());
}

QVariant RowStore::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    const unsigned char* r = d->rows[static_cast<size_t>(row)];
    if (row != d->offsetsRow) {
        // For an INTEGER, a null and a VARCHAR "AB" there is one flag byte, so the offsets are 1,
        // -1 and 5, and the row ends at 9.
        size_t at = d->flagBytes;
        for (size_t i = 0; i < d->columns.size(); ++i) {
            if (r[i / 8] & (1u << (i % 8))) {
                d->offsets[i] = -1;
                continue;
            }
            d->offsets[i] = static_cast<int>(at);
            at += d->storedSize(d->columns[i], r + at);
        }
        d->offsetsRow = row;
    }
    const int at = d->offsets[static_cast<size_t>(field)];
    if (at < 0)
        return {};
    const FieldInfo& c = d->columns[static_cast<size_t>(field)];
    if (c.sqlType == SQL_BLOB) {
        quint32 index;
        std::memcpy(&index, r + at, sizeof index);
        return d->blobs[index];
    }
    // Takes the store's own column description, not the query's, because a CHAR is stored here
    // with a length in front.
    return detail::variantOf(c, r + at);
}

} // namespace db

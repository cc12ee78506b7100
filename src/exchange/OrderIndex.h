#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// A hash index from a key to one row of the order list, without a copy of
// the key: the key is read from the row's entry whenever two hashes meet. Open
// addressing with linear probing over a power-of-two table of (row, hash)
// pairs, eight bytes a slot, so a million entries cost 16 MB instead of a
// string and a node per key. An empty slot is all zeros, so a new table comes
// from calloc and its pages are only touched as slots fill: reserving room
// for millions of entries costs no time up front.
class TOrderIndex
{
public:
    // The key of a row, written into the buffer given (rows are the list's).
    using TKeyOf = std::function<QByteArrayView(qint32 row, QByteArray &buffer)>;

    explicit TOrderIndex(TKeyOf keyOf);

    static quint32 Hash(QByteArrayView key);

    void Clear();
    void Reserve(qsizetype keys);
    qsizetype Size() const { return FSize; }
    qsizetype Bytes() const { return FCapacity * static_cast<qsizetype>(sizeof(TSlot)); }

    // The row stored under the key, or -1.
    qint32 Find(QByteArrayView key) const;
    // Stores the row under its key; the key must not be present yet.
    void Insert(qint32 row);
    // Removes the key of the row (whatever row is stored under it).
    void Remove(qint32 row);
    // Stores another row under the same key (the key's first row went away).
    void Replace(qint32 oldRow, qint32 newRow);
    // After the list dropped its deleted rows: every stored row is renumbered.
    void Renumber(const std::vector<qint32> &newRowOf);

private:
    struct TSlot
    {
        qint32 RowPlusOne; // 0: empty
        quint32 Hash;
    };
    struct TFree
    {
        void operator()(TSlot *table) const { std::free(table); }
    };
    using TTable = std::unique_ptr<TSlot[], TFree>;

    qsizetype SlotOf(QByteArrayView key, quint32 hash) const;
    void Grow(qsizetype capacity);
    static TTable NewTable(qsizetype capacity);

    TKeyOf FKeyOf;
    TTable FSlots;
    qsizetype FCapacity = 0;
    qsizetype FSize = 0;
    mutable QByteArray FBuffer;
};

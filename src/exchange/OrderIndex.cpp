#include "OrderIndex.h"

#include <new>

#include <QHashFunctions>

namespace {

constexpr qsizetype MIN_CAPACITY = 16;
// At most this full: probe runs stay a few slots long, and a table of a
// million keys needs 2^21 slots (16 MB) rather than twice that.
constexpr qsizetype MAX_LOAD_PERCENT = 75;

} // namespace

TOrderIndex::TOrderIndex(TKeyOf keyOf)
    : FKeyOf(std::move(keyOf))
{
}

quint32 TOrderIndex::Hash(QByteArrayView key)
{
    // A fixed seed: the keys come from the DMS, not from a network peer that
    // could aim at collisions, and a fixed hash keeps the table layout stable.
    return static_cast<quint32>(qHashBits(key.data(), static_cast<size_t>(key.size()), 0x9e3779b9u));
}

TOrderIndex::TTable TOrderIndex::NewTable(qsizetype capacity)
{
    auto *table = static_cast<TSlot *>(std::calloc(static_cast<size_t>(capacity), sizeof(TSlot)));
    if (!table)
        throw std::bad_alloc();
    return TTable(table);
}

void TOrderIndex::Clear()
{
    FSlots.reset();
    FCapacity = 0;
    FSize = 0;
}

void TOrderIndex::Reserve(qsizetype keys)
{
    qsizetype capacity = MIN_CAPACITY;
    while (capacity * MAX_LOAD_PERCENT < keys * 100)
        capacity *= 2;
    if (capacity > FCapacity)
        Grow(capacity);
}

void TOrderIndex::Grow(qsizetype capacity)
{
    TTable old = std::move(FSlots);
    const qsizetype oldCapacity = FCapacity;
    FSlots = NewTable(capacity);
    FCapacity = capacity;
    const auto mask = static_cast<size_t>(capacity - 1);
    for (qsizetype s = 0; s < oldCapacity; ++s) {
        const TSlot &slot = old[s];
        if (slot.RowPlusOne == 0)
            continue;
        size_t i = slot.Hash & mask;
        while (FSlots[i].RowPlusOne != 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

qsizetype TOrderIndex::SlotOf(QByteArrayView key, quint32 hash) const
{
    if (FCapacity == 0)
        return -1;
    const auto mask = static_cast<size_t>(FCapacity - 1);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot &slot = FSlots[i];
        if (slot.RowPlusOne == 0)
            return -1;
        if (slot.Hash == hash && FKeyOf(slot.RowPlusOne - 1, FBuffer) == key)
            return static_cast<qsizetype>(i);
    }
}

qint32 TOrderIndex::Find(QByteArrayView key) const
{
    const qsizetype slot = SlotOf(key, Hash(key));
    return slot < 0 ? -1 : FSlots[slot].RowPlusOne - 1;
}

void TOrderIndex::Insert(qint32 row)
{
    if ((FSize + 1) * 100 > FCapacity * MAX_LOAD_PERCENT)
        Grow(std::max(MIN_CAPACITY, FCapacity * 2));
    QByteArray buffer;
    const quint32 hash = Hash(FKeyOf(row, buffer));
    const auto mask = static_cast<size_t>(FCapacity - 1);
    size_t i = hash & mask;
    while (FSlots[i].RowPlusOne != 0)
        i = (i + 1) & mask;
    FSlots[i] = TSlot { row + 1, hash };
    ++FSize;
}

void TOrderIndex::Remove(qint32 row)
{
    QByteArray buffer;
    const QByteArrayView key = FKeyOf(row, buffer);
    const qsizetype found = SlotOf(key, Hash(key));
    if (found < 0)
        return;
    // Backward-shift deletion: every later slot of the same probe run that
    // could sit earlier moves into the gap, so no tombstone is left behind.
    const auto mask = static_cast<size_t>(FCapacity - 1);
    auto gap = static_cast<size_t>(found);
    size_t i = gap;
    for (;;) {
        i = (i + 1) & mask;
        if (FSlots[i].RowPlusOne == 0)
            break;
        const size_t home = FSlots[i].Hash & mask;
        // The slot may move into the gap when its home lies cyclically at or
        // before the gap.
        const bool movable = gap <= i ? (home <= gap || home > i) : (home <= gap && home > i);
        if (movable) {
            FSlots[gap] = FSlots[i];
            gap = i;
        }
    }
    FSlots[gap] = TSlot { 0, 0 };
    --FSize;
}

void TOrderIndex::Replace(qint32 oldRow, qint32 newRow)
{
    QByteArray buffer;
    const QByteArrayView key = FKeyOf(oldRow, buffer);
    const qsizetype found = SlotOf(key, Hash(key));
    if (found >= 0)
        FSlots[found].RowPlusOne = newRow + 1;
}

void TOrderIndex::Renumber(const std::vector<qint32> &newRowOf)
{
    for (qsizetype s = 0; s < FCapacity; ++s) {
        TSlot &slot = FSlots[s];
        if (slot.RowPlusOne != 0)
            slot.RowPlusOne = newRowOf[static_cast<size_t>(slot.RowPlusOne - 1)] + 1;
    }
}

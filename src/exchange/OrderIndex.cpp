#include "OrderIndex.h"

#include <QHashFunctions>

namespace {

constexpr qsizetype MIN_CAPACITY = 16;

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

void TOrderIndex::Clear()
{
    FSlots.clear();
    FSlots.shrink_to_fit();
    FSize = 0;
}

void TOrderIndex::Reserve(qsizetype keys)
{
    qsizetype capacity = MIN_CAPACITY;
    // At most half full: linear probing stays short.
    while (capacity < keys * 2)
        capacity *= 2;
    if (capacity > static_cast<qsizetype>(FSlots.size()))
        Grow(capacity);
}

void TOrderIndex::Grow(qsizetype capacity)
{
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(static_cast<size_t>(capacity), TSlot());
    const size_t mask = FSlots.size() - 1;
    for (const TSlot &slot : old) {
        if (slot.Row < 0)
            continue;
        size_t i = slot.Hash & mask;
        while (FSlots[i].Row >= 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

qsizetype TOrderIndex::SlotOf(QByteArrayView key, quint32 hash) const
{
    if (FSlots.empty())
        return -1;
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const TSlot &slot = FSlots[i];
        if (slot.Row < 0)
            return -1;
        if (slot.Hash == hash && FKeyOf(slot.Row, FBuffer) == key)
            return static_cast<qsizetype>(i);
    }
}

qint32 TOrderIndex::Find(QByteArrayView key) const
{
    const qsizetype slot = SlotOf(key, Hash(key));
    return slot < 0 ? -1 : FSlots[static_cast<size_t>(slot)].Row;
}

void TOrderIndex::Insert(qint32 row)
{
    if ((FSize + 1) * 2 > static_cast<qsizetype>(FSlots.size()))
        Grow(std::max<qsizetype>(MIN_CAPACITY, static_cast<qsizetype>(FSlots.size()) * 2));
    QByteArray buffer;
    const quint32 hash = Hash(FKeyOf(row, buffer));
    const size_t mask = FSlots.size() - 1;
    size_t i = hash & mask;
    while (FSlots[i].Row >= 0)
        i = (i + 1) & mask;
    FSlots[i] = TSlot { row, hash };
    ++FSize;
}

void TOrderIndex::Remove(qint32 row)
{
    QByteArray buffer;
    const QByteArrayView key = FKeyOf(row, buffer);
    qsizetype found = SlotOf(key, Hash(key));
    if (found < 0)
        return;
    // Backward-shift deletion: every later slot of the same probe run that
    // could sit earlier moves into the gap, so no tombstone is left behind.
    const size_t mask = FSlots.size() - 1;
    size_t gap = static_cast<size_t>(found);
    size_t i = gap;
    for (;;) {
        i = (i + 1) & mask;
        if (FSlots[i].Row < 0)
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
    FSlots[gap] = TSlot();
    --FSize;
}

void TOrderIndex::Replace(qint32 oldRow, qint32 newRow)
{
    QByteArray buffer;
    const QByteArrayView key = FKeyOf(oldRow, buffer);
    const qsizetype found = SlotOf(key, Hash(key));
    if (found >= 0)
        FSlots[static_cast<size_t>(found)].Row = newRow;
}

void TOrderIndex::Renumber(const std::vector<qint32> &newRowOf)
{
    for (TSlot &slot : FSlots)
        if (slot.Row >= 0)
            slot.Row = newRowOf[static_cast<size_t>(slot.Row)];
}

#pragma once

// A sequence that takes an insertion or a removal anywhere at a cost that
// does not grow with its length: the items sit in chunks of at most a few
// hundred, an index is found through the chunks' first positions, and a
// change moves pointers within one chunk only. A model whose rows come one
// at a time into the middle of thousands keeps them here.
//
// Each item is made once, on its own, and the chunks hold pointers to it:
// its address stays put from its insertion to its removal, whatever is
// inserted or removed around it. The roster model's hash of shown ids keeps
// such addresses and relies on that.

#include <QVector>
#include <QtGlobal>

#include <algorithm>

template <class T>
class ChunkedList
{
public:
    ChunkedList() = default;
    ChunkedList(const ChunkedList&) = delete;
    ChunkedList& operator=(const ChunkedList&) = delete;
    ~ChunkedList() { clear(); }

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const T& at(int i) const
    {
        Q_ASSERT_X(i >= 0 && i < m_size, "ChunkedList::at", "index out of range");
        const int c = chunkOf(i);
        return *m_chunks.at(c).at(i - m_starts.at(c));
    }

    T& operator[](int i)
    {
        Q_ASSERT_X(i >= 0 && i < m_size, "ChunkedList::operator[]", "index out of range");
        const int c = chunkOf(i);
        return *m_chunks.at(c).at(i - m_starts.at(c));
    }

    void clear()
    {
        for (const Chunk& chunk : qAsConst(m_chunks))
            qDeleteAll(chunk);
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }

    void insert(int i, const T& value)
    {
        Q_ASSERT_X(i >= 0 && i <= m_size, "ChunkedList::insert", "index out of range");
        T* item = new T(value);
        if (m_chunks.isEmpty()) {
            m_chunks.append(Chunk{item});
            m_starts.append(0);
            m_size = 1;
            return;
        }
        // At the end of a chunk rather than at the start of the next one:
        // items that come in order fill a chunk before opening another.
        const int c = i == m_size ? m_chunks.size() - 1 : chunkOf(i);
        Chunk& chunk = m_chunks[c];
        chunk.insert(i - m_starts.at(c), item);
        ++m_size;
        if (chunk.size() > 2 * kChunk) {
            const Chunk upper = chunk.mid(kChunk);
            chunk.resize(kChunk);
            m_chunks.insert(c + 1, upper);
            m_starts.insert(c + 1, 0);
        }
        renumberFrom(c + 1);
    }

    void erase(int i, int count = 1)
    {
        Q_ASSERT_X(i >= 0 && count >= 0 && i <= m_size - count, "ChunkedList::erase", "range out of the list");
        if (count <= 0)
            return;
        const int first = chunkOf(i);
        int c = first;
        int offset = i - m_starts.at(c);
        while (count > 0) {
            Chunk& chunk = m_chunks[c];
            const int taken = std::min(count, chunk.size() - offset);
            qDeleteAll(chunk.cbegin() + offset, chunk.cbegin() + offset + taken);
            chunk.remove(offset, taken);
            count -= taken;
            m_size -= taken;
            if (chunk.isEmpty()) {
                m_chunks.remove(c);
                m_starts.remove(c);
            } else {
                ++c;
            }
            offset = 0;
        }
        renumberFrom(first);
    }

    // The first index whose item is not less than the value, for a list in
    // that order.
    template <class Less>
    int lowerBound(const T& value, Less less) const
    {
        // The first chunk whose last item is not less than the value.
        int lo = 0;
        int hi = m_chunks.size();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (less(*m_chunks.at(mid).last(), value))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == m_chunks.size())
            return m_size;
        const Chunk& chunk = m_chunks.at(lo);
        const auto found = std::lower_bound(chunk.cbegin(), chunk.cend(), value,
                                            [&](const T* item, const T& v) { return less(*item, v); });
        return m_starts.at(lo) + int(found - chunk.cbegin());
    }

    // Every item in order.
    template <class F>
    void forEach(F f) const
    {
        for (const Chunk& chunk : m_chunks) {
            for (const T* item : chunk)
                f(*item);
        }
    }

private:
    using Chunk = QVector<T*>;

    // Chunks hold from one to twice this many items.
    static constexpr int kChunk = 128;

    int chunkOf(int i) const
    {
        return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), i) - m_starts.cbegin()) - 1;
    }

    void renumberFrom(int c)
    {
        int* starts = m_starts.data();
        const Chunk* chunks = m_chunks.constData();
        for (; c < m_chunks.size(); ++c)
            starts[c] = c == 0 ? 0 : starts[c - 1] + chunks[c - 1].size();
    }

    QVector<Chunk> m_chunks;
    QVector<int> m_starts;
    int m_size = 0;
};

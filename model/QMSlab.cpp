#include "model/QMSlab.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kCarvingHold = size_t(1) << 60;

size_t aligned(size_t size)
{
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}

} // namespace

QMSlab::~QMSlab()
{
    retireChunk();
}

QMSlab::Chunk *&QMSlab::carving()
{
    thread_local Chunk *chunk = nullptr;
    return chunk;
}

QMSlab::Chunk *QMSlab::chunkWithRoom()
{
    if (m_chunk && size_t(m_chunk->end - m_chunk->next) >= kLargestObject)
        return m_chunk;
    retireChunk();
    // Pages of the chunk that no object reaches are never touched, so a slab that makes a
    // few objects costs little more than they do.
    void *memory = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!memory)
        throw std::bad_alloc();
    m_chunk = new (memory) Chunk{{kCarvingHold}, 0, nullptr, nullptr};
    m_chunk->next = static_cast<char *>(memory) + aligned(sizeof(Chunk));
    m_chunk->end = static_cast<char *>(memory) + kChunkSize;
    return m_chunk;
}

// The objects carved take the place of the carving hold.
void QMSlab::retireChunk()
{
    if (!m_chunk)
        return;
    release(m_chunk, kCarvingHold - m_chunk->carved);
    m_chunk = nullptr;
}

void *QMSlab::carve(Chunk *chunk, size_t size)
{
    size = aligned(size);
    Q_ASSERT(size <= size_t(chunk->end - chunk->next));
    void *object = chunk->next;
    chunk->next += size;
    ++chunk->carved;
    return object;
}

void QMSlab::release(Chunk *chunk, size_t holds) noexcept
{
    if (chunk->holds.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

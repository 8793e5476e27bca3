#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// Memory for many small shared objects that one thread makes one after another (the records
// of a file, the features of a table), carved from large chunks instead of one heap block
// each: for hundreds of thousands of objects this saves most of the allocator's work and,
// when several threads read at once, the heap growth that makes them wait for each other.
// An object's memory goes back with its chunk, once every object carved from it is gone
// and the slab has moved on, so a chunk may outlive most of its objects. Only one thread
// makes objects from a slab; the objects may go on any thread.
class QMSlab
{
public:
    QMSlab() = default;
    ~QMSlab();
    QMSlab(const QMSlab &) = delete;
    QMSlab &operator=(const QMSlab &) = delete;

    // As std::make_shared, with the object and its count in this slab's memory.
    template <typename T, typename... Arguments>
    std::shared_ptr<T> makeShared(Arguments &&...arguments)
    {
        static_assert(sizeof(T) + kControlRoom <= kLargestObject);
        carving() = chunkWithRoom();
        return std::allocate_shared<T>(Allocator<T>(), std::forward<Arguments>(arguments)...);
    }

    // In the slab when there is one, else as std::make_shared.
    template <typename T, typename... Arguments>
    static std::shared_ptr<T> makeSharedIn(QMSlab *slab, Arguments &&...arguments)
    {
        return slab ? slab->makeShared<T>(std::forward<Arguments>(arguments)...)
                    : std::make_shared<T>(std::forward<Arguments>(arguments)...);
    }

private:
    // The largest object with its shared count, for which every chunk handed out has room.
    static constexpr size_t kLargestObject = 2048;
    static constexpr size_t kControlRoom = 64;
    // Chunks are of one size and aligned to it, so that an object's chunk is found from its
    // address and the allocator that each shared count keeps takes no room.
    static constexpr size_t kChunkSize = size_t(1) << 20;

    struct Chunk
    {
        // One per object carved and not yet gone, plus a large hold while the slab carves
        // from the chunk, so that objects going meanwhile never free it.
        std::atomic<size_t> holds;
        // The carving thread's own count of objects carved.
        size_t carved;
        char *next;
        char *end;
    };

    // Carves from the chunk that makeShared has just made sure of on this thread, and gives
    // memory back to the chunk it lies in: it holds no state, so that the shared count,
    // which keeps a copy, takes no room for it.
    template <typename T> struct Allocator
    {
        using value_type = T;
        Allocator() noexcept = default;
        template <typename U> Allocator(const Allocator<U> &) noexcept {}
        T *allocate(size_t count) { return static_cast<T *>(carve(carving(), count * sizeof(T))); }
        void deallocate(T *object, size_t) noexcept { release(chunkOf(object), 1); }
        template <typename U> bool operator==(const Allocator<U> &) const noexcept { return true; }
    };

    static Chunk *&carving();

    Chunk *chunkWithRoom();
    void retireChunk();
    static void *carve(Chunk *chunk, size_t size);
    static Chunk *chunkOf(const void *object) noexcept
    {
        return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(object) &
                                         ~std::uintptr_t(kChunkSize - 1));
    }
    static void release(Chunk *chunk, size_t holds) noexcept;

    Chunk *m_chunk = nullptr;
};

#pragma once
// base::h_array: the engine's growable array of plain data in 16-byte aligned storage.
// Elements are copied as raw bytes; growth doubles the count (at least 1), while resize and
// assign allocate exactly what they are asked for. Storage is never shrunk.
#include <cstring>
#include <new>
#include <type_traits>

#include "core/memory.h"
#include "core/types.h"

namespace base {

template <class T> class h_array {
    static_assert(std::is_trivially_copyable_v<T>, "engine containers hold plain data only");

public:
    h_array() = default;
    h_array(const h_array& other) { assign(other.begin(), other.end()); }
    h_array(h_array&& other) noexcept : data_(other.data_), count_(other.count_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.count_ = other.capacity_ = 0;
    }
    h_array& operator=(const h_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    h_array& operator=(h_array&& other) noexcept
    {
        if (this != &other) {
            aligned_free(data_);
            data_ = other.data_;
            count_ = other.count_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.count_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~h_array() { aligned_free(data_); }

    // Appends a copy of *value. The value may live in this array: it is copied before growing.
    void push_back(const T* value)
    {
        const T copy = *value;
        if (count_ == capacity_)
            reallocate(grown_capacity());
        data_[count_++] = copy;
    }
    void push_back(const T& value) { push_back(&value); }

    // Sets the count to n; new elements up to n get fill. Grows to exactly n when needed.
    void resize(u32 n, const T& fill = T{})
    {
        if (n > capacity_) {
            const T copy = fill;
            reallocate(n);
            fill_range(count_, n, copy);
        } else if (n > count_) {
            fill_range(count_, n, fill);
        }
        count_ = n;
    }

    // Replaces the contents with [first, last); grows to exactly its length when needed. A range
    // inside this array survives as long as no growth is needed.
    void assign(const T* first, const T* last)
    {
        const std::size_t length = static_cast<std::size_t>(last - first);
        if (length > 0xFFFFFFFFu)
            throw std::bad_alloc();
        if (length > capacity_) {
            count_ = 0;
            reallocate(static_cast<u32>(length));
        }
        if (length)
            std::memmove(static_cast<void*>(data_), first, length * sizeof(T));
        count_ = static_cast<u32>(length);
    }

    // Grows the storage to exactly n elements when it holds fewer; the count is kept.
    void reserve_exact(u32 n)
    {
        if (n > capacity_)
            reallocate(n);
    }

    // Removes element i, keeping the order of the others.
    void erase_ordered(u32 i)
    {
        if (i >= count_)
            return;
        std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (count_ - i - 1) * sizeof(T));
        --count_;
    }

    void pop_back()
    {
        if (count_)
            --count_;
    }
    void clear() { count_ = 0; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    u32 size() const { return count_; }
    u32 capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T& operator[](u32 i) { return data_[i]; }
    const T& operator[](u32 i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }
    T& back() { return data_[count_ - 1]; }

private:
    u32 grown_capacity() const
    {
        if (count_ == 0)
            return 1;
        if (count_ > 0x7FFFFFFFu)
            throw std::bad_alloc();
        return 2 * count_;
    }

    void reallocate(u32 n)
    {
        std::size_t bytes = 0;
        if (!checked_bytes(n, sizeof(T), &bytes))
            throw std::bad_alloc();
        T* fresh = static_cast<T*>(aligned_alloc_or_throw(bytes));
        if (count_)
            std::memcpy(static_cast<void*>(fresh), data_, count_ * sizeof(T));
        aligned_free(data_);
        data_ = fresh;
        capacity_ = n;
    }

    void fill_range(u32 from, u32 to, const T& value)
    {
        for (u32 i = from; i < to; ++i)
            data_[i] = value;
    }

    T* data_ = nullptr;
    u32 count_ = 0;
    u32 capacity_ = 0;
};

} // namespace base

// A global's value kept when the scope begins and put back when it ends: a test that changes one,
// itself or through the code it drives, leaves the tests after it in the same process the value a
// fresh process has.
#pragma once
#include <cstring>
#include <type_traits>

template <class T>
class CScopedRestore {
    static_assert(std::is_trivially_copyable_v<T>, "kept as bytes");

public:
    explicit CScopedRestore(T& value) : m_rValue(value) { std::memcpy(&m_Saved, &value, sizeof(T)); }
    ~CScopedRestore() { std::memcpy(&m_rValue, &m_Saved, sizeof(T)); }
    CScopedRestore(const CScopedRestore&) = delete;
    CScopedRestore& operator=(const CScopedRestore&) = delete;

private:
    T& m_rValue;
    // Bytes, so that an array is kept as well as a single value.
    T m_Saved;
};

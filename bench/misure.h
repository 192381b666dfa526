#pragma once

// What the benchmarks measure the same way: the median of their rounds and the heap in use.

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace bench {

// Bytes the heap holds in use. The resident size cannot tell: what an earlier round freed
// stays in the process's pages, and the next round's data then fills them.
inline long HeapInUso()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench

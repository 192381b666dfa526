#pragma once

// Readable names for the cases of parameterised tests, so that every case is listed (and run
// with `ctest -R`) under what it tries rather than as bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace test {

// Letters and digits are kept; every other character (a blank, punctuation, one accented
// letter) becomes "_". An empty text is "vuoto".
inline std::string NomeCaso(std::string_view testo)
{
    if (testo.empty())
        return "vuoto";
    std::string nome;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const auto c = static_cast<unsigned char>(testo[i]);
        if (c >= 0x80) {
            // One UTF-8 sequence, one "_".
            while (i + 1 < testo.size() &&
                   (static_cast<unsigned char>(testo[i + 1]) & 0xC0) == 0x80)
                ++i;
            nome += '_';
        } else {
            nome += std::isalnum(c) ? static_cast<char>(c) : '_';
        }
    }
    return nome;
}

// A number as a name: "meno" for the sign, "_" for the decimal point ("meno1_005").
inline std::string NomeCaso(double valore)
{
    char testo[40];
    std::snprintf(testo, sizeof testo, "%.12g", valore);
    std::string_view t(testo);
    std::string nome;
    if (std::signbit(valore)) {
        nome = "meno";
        t.remove_prefix(1);
    }
    return nome + NomeCaso(t);
}

// The name generator of the cases that carry a `titolo`.
struct PerTitolo
{
    template <typename P> std::string operator()(const ::testing::TestParamInfo<P>& info) const
    {
        return NomeCaso(info.param.titolo);
    }
};

} // namespace test

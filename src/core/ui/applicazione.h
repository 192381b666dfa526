#pragma once

#include <memory>

class QApplication;

namespace core {

// A host that is not a Qt program has no application object: a library's entry makes one with
// this (none when the host has one already). Qt takes the environment's locale for the C
// library when it starts; the host's C code must go on formatting numbers as it did, so the
// host's locale is put back at once (the libraries' own formats never depend on it).
std::unique_ptr<QApplication> ApplicazionePerLaChiamata(const char* nome);

} // namespace core

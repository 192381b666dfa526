#include "core/ui/applicazione.h"

#include <QApplication>

#include <clocale>
#include <cstring>
#include <string>

namespace core {

std::unique_ptr<QApplication> ApplicazionePerLaChiamata(const char* nome)
{
    if (QCoreApplication::instance())
        return nullptr;
    // The arguments must outlive the application object; one exists at a time.
    static int argc = 1;
    static char programma[64];
    static char* argv[] = {programma, nullptr};
    std::strncpy(programma, nome, sizeof programma - 1);
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    auto app = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
    return app;
}

} // namespace core

/*
 * Keeps a button's look in step with its save state: the state's Cambiato callback runs Mostra,
 * which picks picture or colour afresh.
 */
#include "core/ui/pulsante_salva.h"

#include <QFileInfo>
#include <QIcon>

namespace core {

TPulsanteSalva::TPulsanteSalva(QWidget* parent) : TConGuardia<QPushButton>(parent)
{
    setText(QStringLiteral("&Salva"));
    Stato.Cambiato = [this] { Mostra(); };
}

TPulsanteSalva::~TPulsanteSalva()
{
    // The callback holds this button's address, so it goes before the button's parts are
    // destroyed.
    Stato.Cambiato = nullptr;
}

void TPulsanteSalva::Mostra()
{
    const QString& immagine = Stato.Immagine();
    if (QFileInfo(immagine).isFile()) {
        setIcon(QIcon(immagine));
        // Picture and colour exclude each other, so each branch clears the other's.
        setStyleSheet({});
    } else {
        setIcon({});
        setStyleSheet(Stato.Tag() == 0
                          ? QStringLiteral("background-color: #2e9d3a; color: white")
                          : QStringLiteral("background-color: #c62828; color: white"));
    }
}

} // namespace core

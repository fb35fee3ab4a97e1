#include "app/ui/TkoAvisoCertificados.h"

#include "domain/TkoMeioPgto.h"
#include "domain/TkoRelogio.h"
#include "pix/TValidadeCertificado.h"
#include "storage/TkoSQLite.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

namespace tecoro {

namespace {

// A small window beside the main one: the operator reads it when convenient and closes it. It stands apart
// from the main window (no parent), so an error held open over the window does not lock it too.
QDialog* CriarAviso()
{
    auto* aviso = new QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    aviso->setObjectName("avisoCertificados");
    aviso->setWindowTitle(QStringLiteral("Certificados dos meios de pagamento"));
    aviso->setModal(false);
    aviso->setAttribute(Qt::WA_DeleteOnClose);
    aviso->setStyleSheet("QDialog { background: #FFF4CE; }");
    auto* layout = new QVBoxLayout(aviso);
    auto* texto = new QLabel(aviso);
    texto->setObjectName("texto");
    texto->setWordWrap(true);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto->setMinimumWidth(420);
    layout->addWidget(texto);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), aviso);
    ok->setObjectName("btOK");
    QObject::connect(ok, &QPushButton::clicked, aviso, &QDialog::close);
    barra->addWidget(ok);
    layout->addLayout(barra);
    return aviso;
}

} // namespace

TkoAvisoCertificados::TkoAvisoCertificados(QWidget* janela, const TkoMeios* meiosDaJanela)
    : QObject(janela), FJanela(janela), FTimer(new QTimer(this)), FMeiosDaJanela(meiosDaJanela)
{
    janela->installEventFilter(this);
    FTimer->setInterval(60 * 60 * 1000);
    connect(FTimer, &QTimer::timeout, this, &TkoAvisoCertificados::VerificarSeMudouODia);
}

TkoAvisoCertificados::~TkoAvisoCertificados()
{
    delete FAviso.data();
}

bool TkoAvisoCertificados::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == FJanela && evento->type() == QEvent::Paint && !FPintada) {
        FPintada = true;
        // After the paint, so the window is on screen before the store and the files are read.
        QTimer::singleShot(0, this, [this] {
            Verificar();
            FTimer->start();
        });
    }
    return QObject::eventFilter(objeto, evento);
}

void TkoAvisoCertificados::VerificarSeMudouODia()
{
    const TDataHora agora = Agora();
    if (agora.Ano() != FUltima.Ano() || agora.Mes() != FUltima.Mes() || agora.Dia() != FUltima.Dia()) {
        Verificar();
    }
}

std::vector<std::string> TkoAvisoCertificados::Verificar()
{
    FUltima = Agora();
    std::vector<std::string> avisos;
    try {
        TkoMeios meios;
        const TkoMeios* lidos = std::exchange(FMeiosDaJanela, nullptr);
        if (lidos == nullptr) {
            TkoSQLite().CarregarMeioPgto(meios, false);
            lidos = &meios;
        }
        std::vector<const TkoMeioPgto*> ativos;
        for (const auto& m : *lidos) {
            ativos.push_back(m.get());
        }
        avisos = AvisosDeValidade(ativos, FUltima);
    }
    catch (const std::exception& e) {
        std::cerr << "Certificados não verificados: " << e.what() << '\n';
        return {};
    }
    if (avisos.empty()) {
        if (FAviso) {
            FAviso->close();
        }
        return avisos;
    }
    if (!FAviso) {
        FAviso = CriarAviso();
    }
    QString texto;
    for (const auto& a : avisos) {
        texto += (texto.isEmpty() ? "" : "\n\n") + QString::fromStdString(a);
    }
    FAviso->findChild<QLabel*>("texto")->setText(texto);
    FAviso->show();
    FAviso->adjustSize();
    // Over the grid's left end, away from the QR code the customer scans (top right of the window).
    const QRect janela = FJanela->geometry();
    FAviso->move(janela.left() + 8, std::max(janela.top(), janela.bottom() - FAviso->frameGeometry().height() - 8));
    FAviso->raise();
    return avisos;
}

} // namespace tecoro

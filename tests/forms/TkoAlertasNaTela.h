// Shows the program's notices in the real message dialog and answers each one with a key, as the operator
// does, recording what it showed: text, buttons, the one marked as default, the icon and whether the text
// had to be scrolled. Installed for the object's life; window thread only.
#pragma once

#include "domain/TkoAvisos.h"
#include "forms/TAlerta2.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <deque>
#include <vector>

namespace tecoro::teste {

class TAlertasNaTela
{
public:
    struct TAlerta
    {
        QString Texto;
        QStringList Botoes; // captions without the "&"
        int Padrao = 0;     // the button marked as default (from 1), 0 for none
        QString Icone;      // the icon's accessible name: "Erro", "Pergunta", "Atenção" or "Informação"
        bool Rolagem = false;
        QColor Externa;
        QString Resposta; // the caption of the button the answer pressed
        QSize Tamanho;    // of the dialog
        int BaseTexto = 0, TopoBotoes = 0;
    };

    TAlertasNaTela()
    {
        InstalarAvisosAlerta();
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Olhar(); });
        FTimer.start(10);
    }
    ~TAlertasNaTela() { DefinirAvisos(nullptr); }
    TAlertasNaTela(const TAlertasNaTela&) = delete;
    TAlertasNaTela& operator=(const TAlertasNaTela&) = delete;

    // The keys that answer the next dialogs, in order; Enter once the queue is empty.
    void Responder(Qt::Key tecla) { FTeclas.push_back(tecla); }
    const std::vector<TAlerta>& Alertas() const { return FAlertas; }

private:
    void Olhar()
    {
        auto* w = qobject_cast<TAlerta2*>(QApplication::activeModalWidget());
        if (w == nullptr || !w->isVisible() || !w->isActiveWindow() || w == FUltimo) {
            return;
        }
        FUltimo = w;
        TAlerta a;
        a.Texto = w->findChild<QTextEdit*>("MTexto")->toPlainText();
        a.Icone = w->findChild<QLabel*>("Img")->accessibleName();
        a.Rolagem = w->findChild<QTextEdit*>("MTexto")->verticalScrollBar()->maximum() > 0;
        a.Externa = w->findChild<QWidget*>("PnBotao")->palette().color(QPalette::Window);
        a.Tamanho = w->size();
        auto* texto = w->findChild<QTextEdit*>("MTexto");
        a.BaseTexto = texto->mapTo(w, QPoint(0, texto->height())).y();
        for (int i = 1;; ++i) {
            auto* bt = w->findChild<QPushButton*>(QString("Bt%1").arg(i));
            if (bt == nullptr) {
                break;
            }
            a.Botoes << bt->text().remove(u'&');
            a.TopoBotoes = bt->geometry().top();
            if (bt->isDefault()) {
                a.Padrao = i;
            }
        }
        const Qt::Key tecla = FTeclas.empty() ? Qt::Key_Return : FTeclas.front();
        if (!FTeclas.empty()) {
            FTeclas.pop_front();
        }
        if (auto* focado = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            a.Resposta = focado->text().remove(u'&');
        }
        FAlertas.push_back(a);
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : w, tecla);
    }

    QTimer FTimer;
    QPointer<TAlerta2> FUltimo;
    std::deque<Qt::Key> FTeclas;
    std::vector<TAlerta> FAlertas;
};

} // namespace tecoro::teste

// The reconciliation list's filter reached as the operator reaches it, through the main window's menu: what
// the filter hands to the list is what the form showed, never a date the operator did not type.
// moc cannot read the standard library headers these pull in; it does not need them.
#ifndef Q_MOC_RUN
#include "app/ui/TFrmPIX.h"
#include "domain/TkoRelogio.h"
#include "forms/TkoDialogoTeste.h"
#include "support/TkoTesteAmbiente.h"
#endif

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace tecoro {

class TFrmPIXListaTeste : public QObject
{
    Q_OBJECT

private slots:
    void dataInvalidaNuncaChegaALista_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("mes 13") << "01132026"
                                << "Valor inválido para o campo Data Inicial: '01/13/2026' não é uma data válida.";
        QTest::newRow("31 de fevereiro") << "31/02/2026"
                                         << "Valor inválido para o campo Data Inicial: '31/02/2026' não é uma data "
                                            "válida.";
        // A blank start would list every charge ever made: it is refused, and the form says which field.
        QTest::newRow("em branco") << ""
                                   << "Campo(s) Obrigatório(s):\r\nData Inicial";
    }

    void dataInvalidaNuncaChegaALista()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, aviso);
        teste::TPastaTemporaria pasta;
        teste::TAvisosGravados avisos;
        teste::TRelogioFalso relogio(TDataHora::Criar(2026, 12, 13, 10, 0, 0));
        std::vector<TDataHora> inicios;
        TkoTelasPrincipal telas;
        telas.Lista = [&inicios](const std::string&, TDataHora ini, TDataHora, const std::string&, int, const QImage&) {
            inicios.push_back(ini);
            // The filter comes back after each list: the operator leaves it.
            teste::AoAbrirDialogo([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, "tecoro::TFrmInspector");
        };
        TFrmPIX f(telas);
        QString foco;
        teste::AoAbrirDialogo(
            [&](QWidget* w) {
                auto* dataIni = w->findChild<QLineEdit*>("dataini");
                QTRY_COMPARE(QApplication::focusWidget(), dataIni);
                QTest::keyClick(dataIni, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(dataIni, Qt::Key_Delete);
                QTest::keyClicks(dataIni, digitado);
                QTest::keyClick(dataIni, Qt::Key_F9);
                QTRY_COMPARE(avisos.Avisos().size(), std::size_t{1});
                foco = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName() : QString();
                // Put right, the date on screen is the one the list gets.
                QTest::keyClick(dataIni, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(dataIni, "01122026");
                QTest::keyClick(dataIni, Qt::Key_F9);
            },
            "tecoro::TFrmInspector");
        auto* lista = f.findChild<QAction*>("actLista");
        QVERIFY(lista != nullptr);
        lista->trigger();
        QCOMPARE(inicios, std::vector<TDataHora>{TDataHora::Criar(2026, 12, 1)});
        QCOMPARE(foco, QString("dataini"));
        QCOMPARE(QString::fromStdString(avisos.Avisos()[0].Texto), aviso);
        QCOMPARE(avisos.Avisos()[0].Parametros, std::string("cor=VERMELHO"));
    }
};

} // namespace tecoro

QTEST_MAIN(tecoro::TFrmPIXListaTeste)
#include "TFrmPIXLista_test.moc"

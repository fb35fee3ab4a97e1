#include "app/ui/TkoGridLayout.h"

#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

namespace tecoro {

namespace {

const QByteArray kCabecalho = "TecoroGrid 1";

} // namespace

bool GravarLayoutGrid(const QTableView& grid, const QString& arquivo)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(kCabecalho + "\r\n");
    f.write(grid.horizontalHeader()->saveState().toBase64() + "\r\n");
    return f.commit();
}

bool LerLayoutGrid(QTableView& grid, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (f.readLine().trimmed() != kCabecalho) {
        return false;
    }
    const QByteArray estado = QByteArray::fromBase64(f.readLine().trimmed());
    return !estado.isEmpty() && grid.horizontalHeader()->restoreState(estado);
}

} // namespace tecoro

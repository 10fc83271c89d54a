/*
 * Connects data-layer hooks to code that knows the screen, keyboard and grids. Each hook receives
 * a plain function or a captureless lambda, so keyboard, focus and editor state is read when the
 * hook runs, not at start-up.
 */
#include "datamodules/nDataModulesInicializacao.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <mutex>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nUtilDB/Exportar.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "datamodules/nUtilInclusao.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "ui/nDBGrid_U.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBGrids.h"
#include "ui/nUtilFoco.h"

namespace nDataModules {

void Inicializar() {
    static std::once_flag Feito;
    // Concurrent callers wait here until the first finishes, so each returns with the hooks
    // filled; if the lambda throws, the flag stays unset and the next call starts over.
    std::call_once(Feito, [] {
        nUtilDB::GanchoFieldTypeToTypeInclusion.Definir(&nUtilInclusao::FieldTypeToTypeInclusion);
        nUtilDB::GanchoFilterInterval.Definir(&nUtilInclusao::FilterInterval);
        nUtil::GanchoExportarDataSetTexto.Definir(&nUtilDB::ExportarDataSetTexto);
        nUtil::GanchoExportarDataSetDelimitado.Definir(&nUtilDB::ExportarDataSetDelimitado);
        nDMClientDataSet_U::GanchoShiftOuBotaoEsquerdo.Definir([] {
            // Either condition is enough: Shift held with no button pressed gives true. The
            // modifiers are queried from the window system, while the buttons reflect events Qt
            // has already processed.
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) ||
                   QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
        });
        // A component that is no TWinControl reaches FocarControle as null.
        nDMClientDataSet_U::GanchoFocarControle.Definir(
            [](TComponent* C) { nUtil::FocarControle(dynamic_cast<TWinControl*>(C)); });
        nDMClientDataSet_U::GanchoSelecionarEditorGrade.Definir([](TComponent* C) {
            auto* Grade = dynamic_cast<TDBGrid*>(C);
            // Without a grid in edit mode that has an editor, nothing is selected.
            if (Grade != nullptr && Grade->EditorMode() && Grade->InplaceEditor() != nullptr) {
                if (QLineEdit* E = Grade->InplaceEditor()->Widget()) {
                    E->selectAll();
                }
            }
        });
        nDMConexao_U::GanchoCursorPadrao.Definir([] { rtl::Screen().SetCursor(crDefault); });
        nClientDataSet_U::DefinirGanchoColuna([](const TnFieldDefinicao* Definicao) {
            return nDBGrid_U::ColunaDoCampo(Definicao->Control(), Definicao->Field());
        });
    });
}

}  // namespace nDataModules

#pragma once
// The report-run hook of the form framework (nUtilForm::ExecutarRelatorioProc): a data module's
// report action opens the report form of the main action "act" + name, fills its parameters with
// the given values and runs it at once or shows it.
//
//   npqUtil::Inicializar();    // once; later calls only count
//   nUtilForm::ExecutarRelatorioHook("RelVendas", false, true, false, {"pCliente", "Casa"}, true, {}, "");
//
// Main thread only.
#include <QString>
#include <QStringList>

class TCustomForm;

namespace npqUtil {

// The parameter name whose value lists (";") the parameters the run is split by.
inline constexpr const char* SepararArquivosPublicacao = "PSEPARARARQUIVOSPUBLICACAO";

// Opens the form through nUtilForm::ShowForm(MainAction("act" + name), "REP" + suffix). Values
// are pairs name, value (a last unpaired name is ignored); a value goes to the frame of the name,
// else of "p" + name, else of the name without its first letter. A required parameter left empty
// keeps the form open on its parameter page instead of running. Modal: shown, then freed, the
// result nil; otherwise the form. A form that is no parameterised report form raises
// EInvalidCast; on any error the form is freed.
TCustomForm* ExecuteReportAction(const QString& AName, bool AShowModal, bool ARunNow, bool AHideParams,
                                 const QStringList& AValues, bool AMaximized, const QStringList& AClear,
                                 bool AMDIChild, bool AFlag1, bool AFlag2, bool AFlag3, bool AFlag4,
                                 const QString& ASuffix);

// Installs ExecuteReportAction as the form framework's report hook the first time.
void Inicializar();
// Counts down; the hook stays.
void Finalizar();

}  // namespace npqUtil

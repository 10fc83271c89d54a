#pragma once
// TnDMDBXDataModel: the holder of the report data model (npqDBXDataModel). CheckModel prepares it
// once per process: it loads "DataModel" + product name + ".ndm" from the program folder, in
// internal-use mode refreshes the "_text.ndm" and "_BIN.ndm" copies, adds the built-in tables
// and fields, and runs the start-up compilation of the users' report libraries.
//
//   nDMDBXDataModel_U::nDMDBXDataModel = new TnDMDBXDataModel();   // the launcher's
//   nDMDBXDataModel_U::nDMDBXDataModel->CheckModel();                // cheap after the first load
//
// Main thread only.
#include <QString>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"

class TnpqDBXDataModel;
class TField;
class TStrings;

class TnDMDBXDataModel : public TComponent {
    TARNEX_CLASS(TnDMDBXDataModel, TComponent)
public:
    explicit TnDMDBXDataModel(TComponent* AOwner = nullptr);
    ~TnDMDBXDataModel() override;

    TnpqDBXDataModel* npqDBXDataModel() const { return FModel; }

    // Returns at once once a load succeeded. A missing or unreadable file, or a copy that cannot
    // be written, raises after the processing window closed, and the next call tries again.
    void CheckModel();

    // The model's events: no dictionary field, no report types, nothing after printing.
    TField* npqDBXDataModelGetDicionario(TObject* Sender, TObject* _AParam);
    void npqDBXDataModelGetTipoRelatorioTESTE(TObject* Sender, TStrings* _ATipos, QString& _ASeparadorChave);

private:
    void AdicionarCamposEdicao();
    void AdicionarTabelasRevenda();

    TnpqDBXDataModel* FModel = nullptr;  // owned as component
};

namespace nDMDBXDataModel_U {
// The launcher's module (not owned here).
extern TnDMDBXDataModel* nDMDBXDataModel;

// The data-model file names of the program folder.
QString ArquivoModelo();
QString ArquivoModeloTexto();
QString ArquivoModeloBinario();

// The file beside the program whose presence adds the reseller tables; "nAdmRevenda.dll" until
// set, empty restores that.
QString BibliotecaRevenda();
void DefinirBibliotecaRevenda(const QString& ANome);

// The start-up compilation of the report libraries (filled by the routine compiler); empty,
// nothing runs. What it raises is reported and swallowed.
using TCompilarInicio = std::function<void()>;
void DefinirCompilarInicio(TCompilarInicio AGancho);

// Forgets that the model was loaded (tests).
void ReiniciarCarregado();
}  // namespace nDMDBXDataModel_U

#pragma once
// The main-menu configuration file "Tarnex.megamenu" beside the program: after a header line, one
// line per module and action, fields separated by "|" (no quoting):
//
//   0 free text | 1 module identifier | 2 internal name | 3 caption | 4 menu path | 5 index
//   | 6 icon | 7 columns
//
// A reader loads the file when it is created and hands every action of the main action list its
// mega-menu caption, path and index (TnAction::CaptionMegaMenu, CaminhoMegaMenu,
// IndiceMegaMenu). An action without a line takes the module's "DEFAULT" line, else
// "99 Operações" and 999 with its own caption.
//
//   const auto Leitor = nMegaMenuReader::CriarMegaMenuReader();   // of the class in use
//   Leitor->DoConfigAction(Acao);
#include <QString>
#include <memory>
#include <unordered_map>

#include "core/nTipos.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TContainedAction;

// One line of the file.
class TnCfgMegaMenu : public TObject {
public:
    TnCfgMegaMenu() = default;
    // Fields missing at the end are empty, fields after 7 ignored, values kept as written: the
    // module by its identifier (ASCII case ignored; none when it names no module), the internal
    // name upper-cased, the index 900 unless field 5 is a decimal integer.
    static std::unique_ptr<TnCfgMegaMenu> CreateFromLine(const QString& ALine);
    const char* ClassName() const override { return "TnCfgMegaMenu"; }

    TnPerModulo Modulo() const { return FModulo; }
    void SetModulo(TnPerModulo Value) { FModulo = Value; }
    const QString& NomeInterno() const { return FNomeInterno; }
    void SetNomeInterno(const QString& Value) { FNomeInterno = Value; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& Caminho() const { return FCaminho; }
    void SetCaminho(const QString& Value) { FCaminho = Value; }
    Integer Indice() const { return FIndice; }
    void SetIndice(Integer Value) { FIndice = Value; }
    const QString& Icone() const { return FIcone; }
    void SetIcone(const QString& Value) { FIcone = Value; }
    const QString& Colunas() const { return FColunas; }
    void SetColunas(const QString& Value) { FColunas = Value; }
    // Field 1 as written; only a file line sets it.
    const QString& ModuloName() const { return FModuloName; }

private:
    QString FCaminho;
    Integer FIndice = 0;
    QString FCaption;
    TnPerModulo FModulo = TnPerModulo(255);
    QString FModuloName;
    QString FNomeInterno;
    QString FIcone;
    QString FColunas;
};

// The entries of the file by key (the keys are upper case). Create readers through
// nMegaMenuReader::CriarMegaMenuReader, which loads the file; this base has no keys of its own
// (EAbstractError as soon as the file has an entry or a name is looked up).
class TnMegaMenuReader : public TObject {
public:
    TnMegaMenuReader();
    ~TnMegaMenuReader() override;
    TnMegaMenuReader(const TnMegaMenuReader&) = delete;
    TnMegaMenuReader& operator=(const TnMegaMenuReader&) = delete;
    const char* ClassName() const override { return "TnMegaMenuReader"; }

    // Reads the file beside the program, if there is one: every non-blank line after the header
    // through AjustarConfig, stored under ChaveConfig (a later line replaces an earlier one). An
    // entry whose key is empty is dropped. The file's read errors pass.
    void Carregar();

    // The entry of an internal name ("act" in front ignored), never nil; it lives as long as the
    // reader. Without a line: a copy of the module's default entry or the built-in one, kept for
    // the next lookup.
    TnCfgMegaMenu* FindConfig(const QString& ANomeInterno);
    // A TnAction gets its entry's caption (its own when the entry's is empty), path and index;
    // other actions are left alone.
    void DoConfigAction(TContainedAction* AAction);
    // Entries stored (tests).
    Integer Count() const { return static_cast<Integer>(FDicConfig.size()); }

protected:
    virtual QString ChaveConfig(const TnCfgMegaMenu& AConfig);
    virtual QString ChaveDefault(const QString& ANomeInterno);
    virtual QString ChaveNomeInterno(const QString& ANomeInterno);
    // Each loaded entry before it is stored; may change or replace it. Does nothing here.
    virtual void AjustarConfig(std::unique_ptr<TnCfgMegaMenu>& AConfig);
    // The running program's module, read once per reader.
    TnPerModulo ModuloAtual();

private:
    bool FTemModuloAtual = false;
    TnPerModulo FModuloAtual = TnPerModulo(255);
    std::unordered_map<QString, std::unique_ptr<TnCfgMegaMenu>> FDicConfig;
};

// The reader in use: keys are the module identifier followed by the upper-case internal name,
// and lookups are made for the running program's module (read once per reader).
class TnMegaMenuReaderAntigo : public TnMegaMenuReader {
public:
    const char* ClassName() const override { return "TnMegaMenuReaderAntigo"; }

protected:
    // Empty for an entry of no known module, which could never serve the program.
    QString ChaveConfig(const TnCfgMegaMenu& AConfig) override;
    QString ChaveDefault(const QString& ANomeInterno) override;
    QString ChaveNomeInterno(const QString& ANomeInterno) override;
};

namespace nMegaMenuReader {
// "Tarnex.megamenu": a fixed name, whatever the product.
inline const QString NomeArquivo = QStringLiteral("Tarnex.megamenu");
// The file in the running program's folder.
QString ArquivoMegaMenu();

// The class of the readers code creates: a function that makes one (not yet loaded).
using TnMegaMenuReaderClass = std::unique_ptr<TnMegaMenuReader> (*)();
template <class TReader>
std::unique_ptr<TnMegaMenuReader> ClasseDe() {
    return std::make_unique<TReader>();
}
// TnMegaMenuReaderAntigo from start-up. Main thread.
TnMegaMenuReaderClass ClasseMegaMenuReader();
void DefinirClasseMegaMenuReader(TnMegaMenuReaderClass Value);
// A reader of the class in use, loaded.
std::unique_ptr<TnMegaMenuReader> CriarMegaMenuReader();
}  // namespace nMegaMenuReader

#pragma once
// Per-user settings kept in the database: TnMemIniFile is an ini object whose sections live in
// table CFGUSUARIO (one row per 4000-character chunk of a section's text, per product, module,
// user and section key) through the process-wide store TRepCfgUsuario. The file name plays no
// part: a section is found by its name alone, so two ini objects of different file names share it.
//
//   auto Ini = std::make_unique<TnMemIniFile>("x.ini");
//   Ini->WriteString("Selecao", "Largura", "120");   // memory only
//   Ini->UpdateFile();                               // saves every changed section of the store
//
// Sections are loaded once and cached until Clear or EraseSection. The store has a connection of
// its own (TnDMConexao::NovaConexao), closed 5 s after its last use. Main thread only.
#include <QHash>
#include <QStringList>
#include <QString>
#include <map>
#include <memory>

#include "platform/classes/IniFile.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnSQLConnection;
class TnTimer;
class TStrings;

// One loaded section.
class TCfgUsuario {
public:
    double CODIGOOBJETO = 0;
    // Identifier to value; identifiers are matched exactly. Texto lists them in insertion order.
    QHash<QString, QString> CONTEUDO;
    QStringList Ordem;
    QString NOMEOBJETO;
    bool Changed = false;

    // The value, empty when absent.
    QString GetIdentValue(const QString& AIdent) const;
    // Adds or replaces a different value (Changed); an equal value changes nothing.
    void SetIdentValue(const QString& AIdent, const QString& AValue);
    void DeleteIdent(const QString& AIdent);
    // The section text: "ident=trimmed value" + CR LF per entry.
    QString Texto() const;
    // Fills the entries from a stored text (CR LF lines, or older blank-separated pieces).
    void CarregarTexto(const QString& ATexto);
};

class TRepCfgUsuario : public TObject {
public:
    // Needs the connection module; takes a new connection from it and starts the idle timer.
    TRepCfgUsuario();
    // Saves nothing.
    ~TRepCfgUsuario() override;

    static constexpr Integer TamanhoChunk = 4000;
    static constexpr Integer MaxSeq = 100;
    static constexpr Cardinal IntervaloOcioso = 5000;

    // CRC-32 of the name upper-cased for a to z, one byte per UTF-16 unit ('?' above 127).
    static quint32 ChaveSecao(const QString& ASecao);

    // The cached section, else loaded and cached; a failing load is not cached.
    TCfgUsuario* GetCfgUsuario(const QString& ASecao);
    // Saves every changed section, each in one transaction, up to 10 attempts.
    void SaveCfgusuario();
    // Drops the section from the cache and deletes its rows at once.
    void DeleteCfgusuario(const QString& ASecao);
    // Empties the cache; unsaved changes are lost.
    void Clear();

    TnSQLConnection* Conexao() const { return FConn; }
    TnTimer* Timer() const { return FnTimer; }
    // The idle timer's tick: closes the connection.
    void FecharConexaoOciosa();

private:
    QString MontarFiltro(quint32 AChave) const;
    void ManterConexao();
    void ApagarLinhas(quint32 AChave);
    void SalvarSecao(const TCfgUsuario& ACfg);
    void TimerTick(TObject* Sender);

    // The running product and module do not change during a process.
    Integer FCodigoProduto = 0;
    Integer FCodigoModulo = 0;
    TnSQLConnection* FConn = nullptr;
    TnTimer* FnTimer = nullptr;
    std::map<quint32, std::unique_ptr<TCfgUsuario>> FListaCfgUsuario;
};

class TnMemIniFile : public TMemIniFile, public TObject {
public:
    explicit TnMemIniFile(const QString& AFileName, TIniEncoding AEncoding = TIniEncoding::Ansi);

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, TStrings& Strings) const override;
    // Not implemented: raises.
    void ReadSections(TStrings& Strings) const override;
    void ReadSectionValues(const QString& Section, TStrings& Strings) const override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // Saves every changed section of the store, not only this object's.
    void UpdateFile() override;
    // Always true.
    bool SectionExists(const QString& Section) const override;
    // Among the identifiers of the section, case ignored.
    bool ValueExists(const QString& Section, const QString& Ident) const override;
    // The store's Clear.
    void Clear();
    void Rename(const QString& AFileName, bool AReload);
    // Not implemented: raise "TnMemIniFile.<name> Não implementado".
    void GetStrings(TStrings& AList) const;
    void SetStrings(const TStrings& AList);
    void ReadSubSections(const QString& Section, TStrings& AList, bool ARecurse) const;
};

namespace nMemIniFile {
// The process's store, created on first use and registered for shutdown.
TRepCfgUsuario* PegarRepCfgUsuario();
// The store when it exists (nothing created).
TRepCfgUsuario* RepCfgUsuarioAtual();
// Fills the core ini hooks: the store's ini objects, the database option and the logged user.
void InstalarGanchos();
// Whether an identifier names a secret (its value is written "****" in the trace).
bool EhIdentSecreto(const QString& AIdent);
}  // namespace nMemIniFile

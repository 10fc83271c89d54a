#pragma once
// Quick search of the link frames: the frame's edit becomes a search box. Two seconds after a
// burst of typing, on leaving the edit or on confirming a text that is not a number, at most 10
// records of the lookup module whose description contains the typed text are listed under the
// edit; picking one writes its key. A number is taken as the key itself.
//
//   Config->Configurar(Def);                     // the Link... settings of the definition
//   Config->FraControl = Frame;
//   auto Busca = std::make_unique<TnBuscaRapidaLookup>(Config.get());
//   Edit->OnKeyDown = [&](TObject* S, Word& K, TShiftState Sh) { Busca->ControlKeyDown(S, K, Sh); };
//
// Lives in frames/ because it serves a TnFraControle and creates its lookup module through the
// form factory (nUtilForm), both above ui/. Everything runs on the main thread: the timer thread
// only waits and hands the search step to the main thread.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"
#include "ui/nAutoSuggestInterfaces.h"

class TDataSet;
class TField;
class TnDMClientDataSet;
class TnFieldDefinicao;
class TnFraControle;
class TnStringGridDisplayer;
class TnTimerThread;

// What to search, from the field definition; the frames supply the values of the edited record.
class TnConfiBuscaRapida : public TObject {
public:
    const char* ClassName() const override { return "TnConfiBuscaRapida"; }

    // LookupDatasetNome and the four lists from the definition's Link... settings, split at ";".
    void Configurar(const TnFieldDefinicao* ADef);
    // Raises "Busca rápida: campos chave insuficientes para " + ANomeCampo when KeyFields has
    // fewer entries than the context keys (LookupKeyField but its last).
    void Validar(const QString& ANomeCampo) const;

    // The type of the frame's field.
    virtual TFieldType GetFieldType() const = 0;
    // The value of a field of the edited record (a context key).
    virtual QVariant GetFieldValue(const QString& AFieldName) const = 0;

    QString TextoBusca;
    // The lookup module's class without its leading "T".
    QString LookupDatasetNome;
    // Fields of the edited record giving the context keys' values, by position.
    TnStringArray KeyFields;
    // The lookup's keys: all but the last are context keys, the last is written by a suggestion.
    TnStringArray LookupKeyField;
    // Searched in order until one gives a suggestion.
    TnStringArray LookupDescFindField;
    // Shown in a suggestion, joined with " - ".
    TnStringArray LookupDescShowFields;
    TnFraControle* FraControl = nullptr;
};

// One suggestion: its text and the key it writes.
class TLookupItemSugestao : public IItemSugestao, public IExecutavel, public IAtivavel {
public:
    TLookupItemSugestao(const QString& ANomeDisplay, const QString& AValue, const TNotifyEvent& onClose,
                        TnConfiBuscaRapida* AConfig);
    static std::shared_ptr<TLookupItemSugestao> New(const QString& ANomeDisplay, const QString& AValue,
                                                    const TNotifyEvent& onClose, TnConfiBuscaRapida* AConfig);

    QString Texto() const override { return FNomeDesplay; }
    const QString& NomeDisplay() const { return FNomeDesplay; }
    const QString& Value() const { return FValue; }
    // The frame's text and its field become the key, the search text empty, the frame focused
    // with its text selected; then the close event.
    void Executar() override;
    bool Ativo() const override { return true; }
    void Ativar() {}
    void Desativar() {}

private:
    QString FNomeDesplay;
    QString FValue;
    TNotifyEvent FonClose;
    TnConfiBuscaRapida* FCOnfig;
};

// A titled category of suggestions.
class TnActionCategoriaSugestao : public ICategoriaSugestao, public IAtivavel {
public:
    using TItens = std::vector<std::shared_ptr<IItemSugestao>>;

    explicit TnActionCategoriaSugestao(const QString& ATitulo, TItens AItensSugestao = {});
    ~TnActionCategoriaSugestao() override;

    QString Caption() const override { return FTitulo; }
    const QString& Titulo() const { return FTitulo; }
    Integer Count() const override { return static_cast<Integer>(FItensSugestao.size()); }
    IItemSugestao* Item(Integer Index) const override;
    std::shared_ptr<IItemSugestao> ItemSugestao(Integer Index) const;
    const TItens& ItensSugestao() const { return FItensSugestao; }
    void AddSugestao(std::shared_ptr<IItemSugestao> AItemSugestao);
    // Releases the items, from the last to the first.
    void Clear();
    // The items that implement IAtivavel and are active.
    Integer QuantidadeAtivos() const;
    // The selector narrows the items; the category is active when some item still is.
    void FiltrarSelecao(const QString& ATextoDigitado, ISeletorSugestao* ASeletorSugestao);
    // Executar of an executable item; others are ignored.
    void Execute(IItemSugestao* AItemSugestao);
    bool Ativo() const override { return FAtivo; }
    void Ativar() { FAtivo = true; }
    void Desativar() { FAtivo = false; }

private:
    TItens FItensSugestao;
    bool FAtivo = false;
    QString FTitulo;
};

// The LEFT JOIN lists that let a filter reach the description of a lookup key field.
class TnMasterLookupJoinBuilder {
public:
    // Appends AField's join (its lookup module's table, key fields, the alias "t_m_" + CRC-16 of
    // AFldName upper-cased, the joining side AALias or "t_t") and those of lookup fields nested
    // in its result fields. A nested alias takes the first free "_2", "_3"... suffix. A field
    // without lookup dataset adds nothing.
    static void PegarMasterLookup(TnMontarJoin& AJoin, const QString& AFldName, QString AResultFld,
                                  TField* AField, const QString& AALias);
};

class TnBuscaRapidaLookup : public TObject {
public:
    // Hooks the frame's field (valid characters, set-text) and edit (exit, 20 characters).
    explicit TnBuscaRapidaLookup(TnConfiBuscaRapida* AConfig);
    // Stops the timer; the field and the edit get their handlers and valid characters back.
    ~TnBuscaRapidaLookup() override;
    TnBuscaRapidaLookup(const TnBuscaRapidaLookup&) = delete;
    TnBuscaRapidaLookup& operator=(const TnBuscaRapidaLookup&) = delete;
    const char* ClassName() const override { return "TnBuscaRapidaLookup"; }

    // The edit's keys, forwarded by the frame.
    void ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ControlKeyPress(TObject* Sender, QChar& Key);
    // Searches at once; the list shown keeps the focus in the frame, else the old exit handler.
    void OnExit(TObject* Sender);
    // A number (not -1) or an empty text goes to the field's old set-text path; another text
    // is searched and the field stays.
    void OnSetText(TField* Sender, const QString& Text);
    // Searches TextoBusca and shows the list (also with no suggestion); a number or an empty
    // text hides it.
    void MostrarCat(TObject* Sender);
    void HideCat(TObject* Sender);
    // Into the list, downwards, when it is shown.
    void Focus();
    bool Visible() const { return FVisible; }

    // The search condition and joins for the find field ACampo and the typed text (the
    // module's dataset D gives the context keys' fields and aliases).
    TnMontarJoin MontarFiltro(TDataSet* D, const QString& ACampo, bool AModoSQL) const;

    TnTimerThread* TimerThread() const { return FTimerThread.get(); }
    TnStringGridDisplayer* Displayer() const { return FStringGridDisplayer.get(); }
    const std::shared_ptr<TnActionCategoriaSugestao>& Categoria() const { return FCat; }
    // The lookup module, made (or found) by the factory; nil before the first search.
    TnDMClientDataSet* Consulta() const;

private:
    class TEscape;
    // Esc: the search text empty, the list hidden, the timer off.
    void Escape(TObject* Sender);
    void TimerBusca(TObject* Sender);
    void PassoBusca();
    TnDMClientDataSet* PrepararConsulta();
    void CarregarSugestoes();
    // The display forgets the rows of suggestions about to be released.
    void EsquecerSugestoes();

    std::unique_ptr<TEscape> FEscape;
    std::unique_ptr<TnTimerThread> FTimerThread;
    std::unique_ptr<TnStringGridDisplayer> FStringGridDisplayer;
    std::shared_ptr<TnActionCategoriaSugestao> FCat;
    TCategoriasSugestao FCategorias;
    TnConfiBuscaRapida* FConfig;
    QString FNomeConsulta;
    bool FVisible = false;
    bool FExibiu = false;
    QString FCampoAtual;
    TField* FField = nullptr;
    TWinControl* FControle = nullptr;
    TNotifyEvent FOnExitOriginal;
    TFieldSetTextEvent FFieldSetTextEventOriginal;
    TFieldChars FValidCharsOriginal;
};

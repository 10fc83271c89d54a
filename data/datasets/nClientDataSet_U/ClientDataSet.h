#pragma once
// TnClientDataSet: the client dataset every table data module, form and frame works on. Over the
// platform's client dataset it adds the form properties, the change log by form kind, one
// declared index built at open, fields re-created when the server's types changed, parameters
// prepared before every request, secondary indexes suspended while refreshing, key protection,
// a safe EmptyDataSet, a full fetch on demand and error messages naming the owner; search and
// position (FieldByName cache, Locate/Lookup on the index, approximate keys, position stacks)
// are in Busca.cpp. docs/data-client-dataset.md tells the story.
//
//   TnClientDataSet CDS(DM);
//   CDS.SetTipoForm(ntfConGrid);          // browse form: change log off
//   CDS.SetProviderName("DSP");
//   CDS.Open();                           // parameters prepared, the first Indexs entry built
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "core/nGridSettings_U.h"
#include "core/nTipos.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"

using TOnFetchLocate = TEvent<void(const QString& KeyFields, const QVariant& KeyValues)>;
using TOnNotFetchLocate = TEvent<QVariant(const QString& KeyFields, const QVariant& KeyValues)>;

class TnClientDataSet;

// What detail grids ask a dataset; found by dynamic_cast.
class ITarnexDataset {
public:
    virtual TGridDetail* GetGridDetail() = 0;

protected:
    ~ITarnexDataset() = default;
};

// One index to build at open (only the first of Indexs is ever built).
class TnIndexItem : public TCollectionItem {
    TARNEX_CLASS(TnIndexItem, TCollectionItem)
public:
    explicit TnIndexItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    const QString& Fields() const { return FFields; }
    void SetFields(const QString& Value) { FFields = Value; }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions Value) { FOptions = Value; }
    const QString& DescFields() const { return FDescFields; }
    void SetDescFields(const QString& Value) { FDescFields = Value; }
    const QString& CaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const QString& Value) { FCaseInsFields = Value; }
    Integer GroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }

    QString DisplayName() const override { return FName.isEmpty() ? TCollectionItem::DisplayName() : FName; }
    void Assign(TPersistent* Source) override;

private:
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
    QString FDescFields;
    QString FCaseInsFields;
    Integer FGroupingLevel = 0;
};

class TnIndexs : public TOwnedCollection {
    TARNEX_CLASS(TnIndexs, TOwnedCollection)
public:
    explicit TnIndexs(TPersistent* AOwner) : TOwnedCollection(AOwner, TnIndexItem::StaticClass()) {}
    TnIndexItem* Items(Integer Index) const { return static_cast<TnIndexItem*>(TCollection::Items(Index)); }
    TnIndexItem* Add(const QString& Name, const QString& Fields, TIndexOptions Options = {},
                     const QString& DescFields = QString(), const QString& CaseInsFields = QString());
};

class TnClientDataSet : public TClientDataSet, public IGridSettings, public ITarnexDataset {
    TARNEX_CLASS(TnClientDataSet, TClientDataSet)
public:
    explicit TnClientDataSet(TComponent* AOwner = nullptr);
    ~TnClientDataSet() override;

    // --- Form properties ------------------------------------------------------------------------
    bool OnLine = false;
    bool AbrirCadastroDiretoCloud = false;
    bool CarregarDetalhesDinamicamente() const { return FCarregarDetalhesDinamicamente; }
    void SetCarregarDetalhesDinamicamente(bool Value) { FCarregarDetalhesDinamicamente = Value; }
    // Browse kinds (ntfConGrid, ntfConPersonalizado) switch nLogChanges off, the others on.
    TnTipoForm TipoForm() const { return FTipoForm; }
    void SetTipoForm(TnTipoForm Value);
    TClass ClassForm = nullptr;
    QString Caption;
    QString CadCons;
    QString OrdemCaption;
    QString MsgDelete;
    TnIndexs* Indexs() const { return FIndexs.get(); }
    void SetIndexs(TnIndexs* Value) { FIndexs->Assign(Value); }
    TStrings* Relatorios() const { return FRelatorios.get(); }
    void SetRelatorios(TStrings* Value) { FRelatorios->Assign(Value); }
    TStrings* Acoes() const { return FAcoes.get(); }
    void SetAcoes(TStrings* Value) { FAcoes->Assign(Value); }
    // Relatorios and Acoes are streamed only when they hold lines.
    bool TemRelatorios() const { return FRelatorios->Count() > 0; }
    bool TemAcoes() const { return FAcoes->Count() > 0; }
    TStrings* Help() const { return FHelp.get(); }
    void SetHelp(TStrings* Value) { FHelp->Assign(Value); }
    bool MostrarHelp() const { return FMostrarHelp; }
    void SetMostrarHelp(bool Value) { FMostrarHelp = Value; }
    bool PodeAlterarChave = true;
    // The first Indexs entry is still to be built.
    bool PodeCriarIndexs = true;
    bool AutoInsert = true;
    bool SalvarDadosAutomatico = true;
    Integer Colunas = 0;
    Integer DataRowHeight = 0;
    bool LookupMultIsText = false;
    TnGridSettings* GridSettings() const { return FGridSettings.get(); }
    void SetGridSettings(TnGridSettings* Value) { FGridSettings->Assign(Value); }
    QString WhereNaoTrazNada;
    // False: scrolling reports progress.
    bool IgnorarProgRadial = false;
    // Set by handlers of the get-records events to drop a running FetchRecords.
    bool CancelarFetchRecords = false;
    // True while the owner streams the dataset out: the owned fields go with it.
    bool EmGravacao = false;
    // True once ReCriarCampos has run.
    bool JaReCriarCampos = false;

    TOnFetchLocate OnFetchLocate;
    TOnNotFetchLocate OnNotFetchLocate;
    TDataSetNotifyEvent BeforeRefreshRecord;
    // First thing of the destructor, while the dataset is still whole (its owner hears of the
    // removal only later).
    TNotifyEvent OnDestruindo;
    TDataSetNotifyEvent AfterEmptyDataSet;

    // --- Change log -----------------------------------------------------------------------------
    // The wanted change-log state: applied at every open, and at once when open.
    bool nLogChanges() const { return FnLogChanges; }
    void SetnLogChanges(bool Value);
    // Reads the engine; setting stores into nLogChanges and reaches the engine when open.
    void SetLogChanges(bool Value) override;
    // With the change log off: the warning box, then the apply; a warned apply answers at least 1.
    Integer ApplyUpdates(Integer MaxErrors) override;
    // Copies Source's nLogChanges first when it is one of ours.
    void CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings = false) override;

    // --- Command text ---------------------------------------------------------------------------
    // SQL mirrors CommandText; assigning SQL a different text closes the dataset first.
    TStrings* SQL() const { return FSQL.get(); }
    void SetSQL(TStrings* Value);
    void SetCommandText(const QString& Value) override;
    void Execute() override;

    // --- Operations -----------------------------------------------------------------------------
    // Builds the first Indexs entry once (fetching the rest first); an index update failure is
    // shown, not raised.
    void CriarIndexs();
    // Fields re-created from the server's definitions when a data field's type differs (once,
    // unless forced).
    void ReCriarCampos(bool _AForcar = false);
    // Every remaining record from the provider (nothing without ProviderName).
    void FetchRecords();
    // The rest fetched first, the position kept, then the platform's refresh of the record.
    void RefreshRecord() override;
    // Without provider and change log: re-created empty, the open and close events not fired.
    void EmptyDataSet() override;
    // The class map's objects get the dataset's fields by name.
    void UpdateMappers();
    // Takes Objeto into the class map (replacing the object of its class).
    void RegistrarMapper(std::unique_ptr<TObject> Objeto);
    TObject* Mapper(TClass Classe) const;
    void MapFree();
    // Gives back the engine's position cache.
    void LimparBuffers() { FreeRecordCache(); }

    // --- Search and position (Busca.cpp) --------------------------------------------------------
    // Cached: the name as written, then upper-cased; a miss asks the platform and caches.
    TField* FieldByName(const QString& FieldName);
    // Names held by the cache.
    Integer CamposEmCache() const { return static_cast<Integer>(FCampos.size()); }
    // Through the current index for its leading fields without options, else the platform's.
    bool Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options = {}) override;
    QVariant Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields) override;
    // The key fields filled in key editing beforehand.
    bool GotoKeyAproximado(TgkaTipo _ATipo);
    void SetSavePoint();
    void RestoreSavePoint();
    void SaveBookmark();
    void RestoreBookmark();
    bool BookmarkValid(const TBookmark& Bookmark) const;
    bool IsRanged() const { return RangeActive(); }
    // Timed and logged in internal-use mode when it changes.
    void SetIndexFieldNames(const QString& Value) override;
    // IndexFieldNames, else the current index's fields.
    QString CamposIndice() const;
    void SetCamposIndice(const QString& Value) { SetIndexFieldNames(Value); }
    // Key-path searches made by Locate and Lookup.
    Integer BuscasPorChave() const { return FBuscasPorChave; }

    // --- Interfaces -----------------------------------------------------------------------------
    TnGridSettings* GetGridSettings() override { return FGridSettings.get(); }
    TStrings* GetAcoes() override { return FAcoes.get(); }
    QString GetCaption() override { return Caption; }
    TGridDetail* GetGridDetail() override { return FGridSettings->GridDetail(); }

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void SetActive(bool Value) override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoAfterScroll() override;
    void OpenCursor(bool InfoQuery) override;
    void InternalOpen() override;
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override;
    void InternalRefresh() override;
    void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) override;
    void FieldListChanged() override;
    void SetFilterText(const QString& Value) override;

private:
    void SQLChanged(TObject* Sender);
    // Owner class "." owner "." name (or the name alone).
    QString Detalhes(bool ComClasse) const;
    // The search of Locate and Lookup: the visible position found, -1 when none.
    Integer Buscar(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options);
    // The leading fields of the current index named by KeyFields, or empty.
    std::vector<TField*> CamposDaChave(const QString& KeyFields) const;
    // The rest fetched when the provider delivers on demand and has more.
    void BuscarRestante();
    // GotoKeyAproximado: moves to the nearest record; whether it is the last, and the comparison.
    bool IrProximo(bool Exclusivo, Integer& Comparacao);

    std::unique_ptr<TnIndexs> FIndexs;
    std::unique_ptr<TStringList> FRelatorios;
    std::unique_ptr<TStringList> FAcoes;
    std::unique_ptr<TStringList> FSQL;
    std::unique_ptr<TStringList> FHelp;
    std::unique_ptr<TnGridSettings> FGridSettings;
    TnTipoForm FTipoForm = ntfCadScrollBox;
    bool FnLogChanges = false;
    bool FCarregarDetalhesDinamicamente = false;
    bool FMostrarHelp = true;
    bool FCopiandoSQL = false;
    // The field-name cache (case-sensitive, sorted).
    std::map<QString, TField*> FCampos;
    std::vector<TBookmark> FSavePoints;
    std::vector<TBookmark> FBookmarks;
    std::map<TClass, std::unique_ptr<TObject>> FMappers;
    // Kept while the secondary indexes are suspended.
    TBookmark FSuspensoBookmark;
    QString FSuspensoIndexFieldNames;
    QString FSuspensoIndexName;
    bool FSuspenso = false;
    Integer FBuscasPorChave = 0;
};

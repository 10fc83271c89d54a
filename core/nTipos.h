#pragma once
// Shared types of the framework: the dynamic arrays of the platform's element types, holder
// objects for the object slots of lists, the user-rights exception, the database kind and
// server version, the small enumerations every subsystem shares, the module and product ordinals,
// and two process-wide values: the current database kind and the reference date.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Types.h"

class TComponent;
class TDataSet;
class TField;

// --- Dynamic arrays ---------------------------------------------------------------------------------

using TnBooleanArray = QVector<bool>;
using TnShortintArray = QVector<ShortInt>;
using TnByteArray = QVector<Byte>;
using TnWordArray = QVector<Word>;
using TnSmallintArray = QVector<SmallInt>;
using TnLongintArray = QVector<Integer>;
using TnLongwordArray = QVector<LongWord>;
using TnCardinalArray = QVector<Cardinal>;
using TnIntegerArray = QVector<Integer>;
using TnInt64Array = QVector<Int64>;
using TnSingleArray = QVector<Single>;
using TnDoubleArray = QVector<Double>;
using TnExtendedArray = QVector<Extended>;
using TnCurrencyArray = QVector<Currency>;
using TnDateTimeArray = QVector<TDateTime>;
using TnFieldArray = QVector<TField*>;
using TnStringArray = QVector<QString>;
// 8-bit and wide strings are QString inside, like every other string.
using TnAnsiStringArray = QVector<QString>;
using TnWideStringArray = QVector<QString>;
using TnPointerArray = QVector<void*>;
using TnVariantArray = QVector<QVariant>;

// --- Records ----------------------------------------------------------------------------------------

// Start and stop readings of the performance counter, and the interval between them.
struct TnTempo {
    Int64 Inicio = 0;
    Int64 Final = 0;
    Int64 Intervalo = 0;
};

struct TnFileInfo {
    QString Nome;
    QString Dado;
};
using TnArrayFiles = QVector<TnFileInfo>;

// The parts of a master-detail join.
struct TnMontarJoin {
    QString Filtro;
    QString MasterTables;
    QString MasterFields;
    QString AliasMaster;
    QString IndexFieldNames;
    QString Alias;
};

struct TnTipoPreenchimento {
    QString Categoria;
    QString Nexalo;  // the category for the collaboration portal
};

// What the document robot recognised in a payment slip of the Simples Nacional regime.
struct TnScandorZuviGuiaSimplesNacional {
    bool EhGuiaSimples = false;
    bool EhGuiaSimplesNormal = false;
    bool EhGuiaSimplesParcelada = false;
    QString CodigosPesquisasUsar;
};

// --- Holder objects and the rights exception ------------------------------------------------------

// A Variant hung on the object slot of a list; whoever put it there frees it.
class TnClassDataVariant : public TObject {
public:
    explicit TnClassDataVariant(const QVariant& AData) : Data(AData) {}
    const char* ClassName() const override { return "TnClassDataVariant"; }

    QVariant Data;
};

class TnClassDataInt64 : public TObject {
public:
    explicit TnClassDataInt64(Int64 AData) : Data(AData) {}
    const char* ClassName() const override { return "TnClassDataInt64"; }

    Int64 Data = 0;
};

// A component class supplied by a plug-in library, and the handle of that library.
class TDataDllInfo : public TObject {
public:
    TDataDllInfo(TClass AClasse, quintptr AHandle) : Classe(AClasse), Handle(AHandle) {}
    const char* ClassName() const override { return "TDataDllInfo"; }

    TClass Classe = nullptr;
    quintptr Handle = 0;
};

// The user lacks the right to open, insert, edit or maintain records; callers recognise it by class.
TARNEX_DECLARE_EXCEPTION(EnDireitoUsuario, Exception)

// --- Event types ------------------------------------------------------------------------------------

// Character translation of dataset text between 8-bit buffers.
using TOnTranslate = TEvent<void(TDataSet* Sender, char* Src, char* Dest, bool ToOem, Integer& Result)>;
using TOnGetFieldData = TEvent<void(TDataSet* Sender, TField* Field, QByteArray& Buffer, bool& Result)>;

// --- Progress interface -----------------------------------------------------------------------------

// Declared with its members below.
enum TnProgressoVisivel : int;

// How non-visual code reports progress; the progress frame implements it.
class InFraProgresso {
public:
    virtual ~InFraProgresso() = default;
    // Restarts the clock of the transfer-speed display.
    virtual void IniciarTempoPostingData() = 0;
    // Follows the transfer events of an HTTP client component.
    virtual void SetarEventoIdHTTP(TObject* AIdHTTP) = 0;
    virtual void IncProgressoTotal(Integer AExibirCount) = 0;
    virtual void IncProgressoParcial(Integer AExibirCount) = 0;
    virtual void IncProgressoTotal(const QString& ATexto, Integer AExibirCount) = 0;
    virtual void IncProgressoParcial(const QString& ATexto, Integer AExibirCount) = 0;
    // The partial bar over a dataset's records, with its caption.
    virtual void ConfigurarProgressoParcial(TDataSet* ADataSet, const QString& ATexto) = 0;
    virtual void SetProgressoParcial(Integer AValue) = 0;
    virtual void SetTextoParcial(const QString& ATexto) = 0;
    // How the frame shows now; a display that never shows answers npvOculto (0).
    virtual TnProgressoVisivel Visivel() const { return static_cast<TnProgressoVisivel>(0); }
    // Shows it with both bars, or with the total bar alone, on AForm (nullptr: the main form);
    // hides it. Nothing for a display that never shows.
    virtual void MostrarMultiplo(TComponent* /*AForm*/) {}
    virtual void MostrarSimples(TComponent* /*AForm*/) {}
    virtual void Ocultar() {}

protected:
    InFraProgresso() = default;
    InFraProgresso(const InFraProgresso&) = default;
    InFraProgresso& operator=(const InFraProgresso&) = default;
};

// --- Action interface -------------------------------------------------------------------------------

// What non-visual code asks of a framework action (TnAction implements it).
class InAction {
public:
    virtual ~InAction() = default;
    // The identity that rights, menus and notices key on.
    virtual Int64 GerarHash() = 0;
    // The user's right (see TnAction).
    virtual Word GetDireito() = 0;
    // The component name ("act" and the internal name).
    virtual const QString& Name() const = 0;
    // The ";"-separated selection items checked before the action opens its form.
    virtual const QString& VerificaSelecao() const = 0;
    // The kind of a routine action (TnActionPower's Tipo); -1 for any other action.
    virtual Integer TipoRotina() const = 0;

protected:
    InAction() = default;
    InAction(const InAction&) = default;
    InAction& operator=(const InAction&) = default;
};

// --- Enumerations -----------------------------------------------------------------------------------

// Database kind. Scoped: its members are common words.
TARNEX_ENUM_CLASS(TTipoCon, FireBird, Oracle, MSSQL, PostgreSQL, OpenOdbc)

// Server version ("MSSSQL" with three S, as stored).
TARNEX_ENUM(TVerCon, FireBirdODS10_1v1_5, FireBirdODS11_0v2_0, FireBirdODS11_1v2_1, FireBirdODS11_2v2_5,
            FireBirdODS12_0v3_0, Oracle9, Oracle10, Oracle11, OpenOdbc3_100, MSSSQL12_2014, Oracle12,
            PostgreSQL12)

// Editor kind of a field definition.
TARNEX_ENUM(TnTipoControle, ntcEdit, ntcComboBox, ntcMemo, ntcHtml, ntcLink, ntcLinkEdit,
            ntcLinkLookupComboBox, ntcActEmail, ntcActHomePage, ntcActBuscarCEP, ntcActDataHora, ntcActData,
            ntcActcxData, ntcMultData, ntcHistorio, ntcPowerParam, ntcCheckListBox, ntcMultDataJvInspector,
            ntcImage, ntcRichEdit, ntcGrid, ntcFieldDet, ntcCheckTreeView, ntcDBRichEditEditor,
            ntcDBRichEditJedi, ntcScrollBox, ntcActBlob, ntcEhLibCheckBox, ntcRichEditControl,
            ntcListBoxOrdem, ntcCheckBox, ntcCheckListBoxHorizontal, ntcCheckListBoxScroll, ntcLinkAnnotation,
            ntcMemoAnnotation)
TARNEX_ENUM(TnTipoControleDados, ntcdNao, ntcdSim)
TARNEX_ENUM(TnTipoControleWeb, ntwNenhum, ntwEditComLabel, ntwDiaComData, ntwActReginRFBBeta)

// Presentation of a value.
TARNEX_ENUM(TnTipoData, ntdNenhum, ntdDiaMes, ntdMesAno, ntdAno, ntdMinutoParaHoras, ntdMinutoPara2Horas,
            ntdMinutoParaHorasCent, ntdCodigoCFOP, ntdTempoHoraMin, ntdTempoHoraMinSeg, ntdSegundoParaHoras)

TARNEX_ENUM(TnTipoForm, ntfCadScrollBox, ntfCadGrid, ntfConGrid, ntfCadPersonalizado, ntfConPersonalizado,
            ntfCadPage, ntfCadCxGrid)
TARNEX_ENUM(TnTipoObjeto, ntoDesconhecido, ntoCadastro, ntoConsulta, ntoProcesso, ntoRelatorio, ntoPlanilha,
            ntoConsultaPersonalizada)
TARNEX_ENUM(TnTipoMensagem, ntMsgErro, ntMsgAviso, ntMsgIncosistencia, ntMsgSQL, ntMsgInformacao,
            ntMsgConfirmacao, ntMsgExclusao, ntMsgRobo, ntMsgRoboAlerta)

// The standard form buttons.
TARNEX_ENUM(TnActBtnForm, nActFInserir, nActFExcluir, nActFConsultar, nActFImprimir, nActFGravar,
            nActFCancelar, nActFAjuda, nActFSair, nActFAtualizar, nActFPrimeiro, nActFAnterior, nActFProximo,
            nActFUltimo, nActFConfigurar)

namespace nTipos {
// The framework's grid options. In this namespace because the platform's grid declares its own
// TGridOption at global scope (platform/widgets/Grids.h); the member names differ.
TARNEX_ENUM(TGridOption, goAutoInsert, goZebrar, goPermitirFiltro, goPermitirMoverColuna, goPermiteDeletar,
            goTotalizarValores, goPermitePaginacao, goColumnHidingEnabled, goPermiteAgrupamento,
            goGridReadOnly, goExibirNavigator, goCriarColunasOcultas, goMostrarExpandirDetalhesVazios,
            goFiltrarDatasetAoFiltrarGrid, goCelulaAlturaAutomatica, goHeaderAulturaAutomatica,
            goPermiteInsert)
using TGridOptions = TSet<TGridOption>;
}  // namespace nTipos

TARNEX_ENUM(TGridHeaderAlignment, ghaDefault, ghaLeft, ghaRight, ghaCenter)
TARNEX_ENUM(TGridSelectionMode, gsmNone, gsmMultiple, gsmSingle)
TARNEX_ENUM(TnGridColunaVisibleForCustomization, nvfcNone, nvfcVisible, nvfcHidden)
TARNEX_ENUM(TDatasetStyleType, dsColumn, dsRow)

TARNEX_ENUM(TDataReturn, drNone, drUpdated, drAll)
TARNEX_ENUM(TDataSend, dsSelected, dsUpdated, dsAll)
TARNEX_ENUM(TDataSetAction, actDataSetInsert, actDataSetDelete, actDataSetEdit, actDataSetPost)

TARNEX_ENUM(TnModoRich, mrDefault, mrNovo)
TARNEX_ENUM(TnModoFetch, nmfDesconhecido, nmfNormal, nmfDemanda)
TARNEX_ENUM(TnDefaultConfirmacaoValue, dfcSim, dfcNao)
TARNEX_ENUM(TnProgressoVisivel, npvOculto, npvMultiplo, npvSimples)

// Three-valued truth.
TARNEX_ENUM(TnLogico, nlNenhum, nlNao, nlSim)
TARNEX_ENUM(TnQuantos, nqNenhum, nqTodos, nqAlguns)

TARNEX_ENUM(TnDBErros, neDesconhecido, neKeyViolation, neFKViolation, neRegistroNaoEncontrado, neIndexUnico)
using TnDBErrosSet = TSet<TnDBErros>;

TARNEX_ENUM(TnTipoProjeto, npDesconhecido, npDll, npExe, npBpl)

// Approximate key search.
TARNEX_ENUM(TgkaTipo, gkaME, gkaMEIG, gkaIG, gkaMAIG, gkaMA)

TARNEX_ENUM(TnTipoTRIGGER, nttDesconhecido, nttPRE_STORE, nttPOST_STORE, nttPRE_MODIFY, nttPOST_MODIFY,
            nttPRE_ERASE, nttPOST_ERASE)
TARNEX_ENUM(TTipoEventoTrigger, teBEFORE, teAFTER, teDesconhecido)
TARNEX_ENUM(TVincularComando, tcINSERT, tcUPDATE, tcDELETE, tcDesconhecido)
using TVincularComandos = TSet<TVincularComando>;

// Structure reading.
TARNEX_ENUM(TnPegarEstrutura, npeTabela, npeTabelaCampo, npeTabelaChavePrimaria, npeIndice,
            npeChaveEstrangeira, npeChaveEstrangeiraCampo, npeVisao, npeGatilho, npeSequencia, npeProcedure,
            npeProcedureCampo)
TARNEX_ENUM(TnCompareEstruturaCDS, ncecAtual, ncecCerta, ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta)

TARNEX_ENUM(TSituacaoModulo, tsmDesconhecida, tsmLiberada, tsmBloqueada, tsmRestrita)

TARNEX_ENUM(TnTipoExtracao, teNenhum, teAtributo, teOCR)
TARNEX_ENUM(TnCaptchaTipo, ncptNenhum, ncptDeathByCap, ncptDeathByReCap, ncptAntiCaptcha)

TARNEX_ENUM(TnStatusPublicacaoZuvi, tnspzProcessando, tnspzErro, tnspzBaixaAutomaticaPendente, tnspzSucesso,
            tnspzIgnorado, tnspzOcorrenciaExcluida, tnspzOcorrenciaReenviada, tnspzOcorrenciaCancelada)
TARNEX_ENUM(TnTipoZuviHandler, zuviRob, zuviTributario, zuviHistorico)
TARNEX_ENUM(TnEtapaProcessadaZuvi, tnepzInicializado, tnepzPublicadoKivo, tnepzBaixadoTamsa, tnepzFinalizado)
TARNEX_ENUM(TnTamsaBaixasAutomaticaAcao, tbaExecutar, tbaImpressao, tbaExportarParaArquivo,
            tbaEnviarParaEmail, tbaPublicarNoPapira, tbaPublicarNoNexalo, tbaTodasExcetoExecutar)

// --- Modules and products ---------------------------------------------------------------------------
// Ordinal types whose member names come from the suite's module and product tables (nTipos.cpp),
// not from code: a value is its ordinal, its name is EnumInfoOf(...).NameOf(ordinal), and a name
// is found with EnumInfoOf(...).ValueOf (ignoring ASCII case).

enum class TnPerModulo : int {};
inline constexpr int TnPerModuloCount = 192;
const TEnumInfo& EnumInfoOf(TnPerModulo);
inline const TEnumInfo& TarnexEnumRegistration_TnPerModulo = EnumInfoOf(TnPerModulo{});

enum class TnProduto : int {};
inline constexpr int TnProdutoCount = 21;
const TEnumInfo& EnumInfoOf(TnProduto);
inline const TEnumInfo& TarnexEnumRegistration_TnProduto = EnumInfoOf(TnProduto{});
// The base product, the first of the product table.
inline constexpr TnProduto npTarnex = TnProduto(0);

// A set of modules (192 members, more than the 32 of TSet).
class TnPerModulos {
public:
    TnPerModulos() noexcept = default;
    TnPerModulos(std::initializer_list<TnPerModulo> Items) noexcept {
        for (const TnPerModulo Item : Items) {
            Include(Item);
        }
    }

    bool Empty() const noexcept { return FBits.none(); }
    int Count() const noexcept { return static_cast<int>(FBits.count()); }
    // False for an ordinal outside the module table.
    bool Contains(TnPerModulo Item) const noexcept { return InRange(Item) && FBits.test(Index(Item)); }
    // Ordinals outside the module table are ignored.
    TnPerModulos& Include(TnPerModulo Item) noexcept {
        if (InRange(Item)) {
            FBits.set(Index(Item));
        }
        return *this;
    }
    TnPerModulos& Exclude(TnPerModulo Item) noexcept {
        if (InRange(Item)) {
            FBits.reset(Index(Item));
        }
        return *this;
    }

    TnPerModulos& operator+=(const TnPerModulos& Other) noexcept {
        FBits |= Other.FBits;
        return *this;
    }
    TnPerModulos& operator-=(const TnPerModulos& Other) noexcept {
        FBits &= ~Other.FBits;
        return *this;
    }
    TnPerModulos& operator*=(const TnPerModulos& Other) noexcept {
        FBits &= Other.FBits;
        return *this;
    }
    friend TnPerModulos operator+(TnPerModulos A, const TnPerModulos& B) noexcept { return A += B; }
    friend TnPerModulos operator-(TnPerModulos A, const TnPerModulos& B) noexcept { return A -= B; }
    friend TnPerModulos operator*(TnPerModulos A, const TnPerModulos& B) noexcept { return A *= B; }
    friend bool operator==(const TnPerModulos& A, const TnPerModulos& B) noexcept = default;

private:
    static bool InRange(TnPerModulo Item) noexcept {
        return static_cast<int>(Item) >= 0 && static_cast<int>(Item) < TnPerModuloCount;
    }
    static std::size_t Index(TnPerModulo Item) noexcept { return static_cast<std::size_t>(Item); }

    std::bitset<TnPerModuloCount> FBits;
};

// --- Unit routines and process-wide values -----------------------------------------------------------

namespace nTipos {
// The ordinal of an enumeration value, as an integer and as decimal text (PostgreSQL gives "3").
template <class E>
Integer EnumParaInteiro(E Value) {
    static_assert(std::is_enum_v<E>, "EnumParaInteiro takes an enumeration");
    return static_cast<Integer>(Value);
}
template <class E>
QString EnumParaTexto(E Value) {
    return rtl::IntToStr(EnumParaInteiro(Value));
}

// The current database kind of the process: FireBird until the connection module's connection
// connects; command blocks switch it for their length. Every SQL literal reads it at the call.
TTipoCon TipoConAtual();
void SetTipoConAtual(TTipoCon Value);
// Back to FireBird (tests).
void ResetTipoConAtual();

// The reference date that completes partly typed dates: today's date when the unit starts, then
// the active period date once the selection module sets it.
TDateTime DataReferencia();
void SetDataReferencia(TDateTime Value);
// Today's date from the process clock again, as at start (tests).
void ResetDataReferencia();
}  // namespace nTipos

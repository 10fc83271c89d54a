// Report code's side of the report: handles, the service table of report libraries, and the
// operations report code calls (item captions and properties, fitting).
#include <QStringList>
#include <optional>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/classes/TypeInfo.h"
#include "platform/os/SharedLibrary.h"
#include "platform/rtl/StrUtils.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "report/nrwReportEvents.h"
#include "viewer/npqUtil.h"

// ---- Handles ------------------------------------------------------------------------------------

namespace {

// Gives report libraries a table of plain functions over the report, and runs the report code that
// prints through them. Apart from UltimoErro, each table function goes through Call, which finds
// the report by its handle, checks the thread and turns exceptions into a status, with the message
// kept here per thread. RunReportCode resets the printing flags and starts the code, which prints
// section by section through DelphiPrintSection; the page flags carry the state from one such call
// to the next. The last part reads and changes captions and properties by object name.
thread_local QString LastError;

// Returns the status it was given, so a refusal fits in one return statement. Successful calls do
// not clear LastError, so its text means something only right after a failed status.
std::int32_t Fail(std::int32_t Status, const QString& Message) {
    LastError = Message;
    return Status;
}

// The report of a call, or the status that refuses it.
std::int32_t Resolve(std::int32_t Handle, TnrwReport*& Report) {
    Report = TnrwReport::FindByHandle(Handle);
    if (Report == nullptr) {
        return Fail(nrwErroHandle, QStringLiteral("Erro: O handle %1 não é de um relatório").arg(Handle));
    }
    // The owner is the thread that constructed the TnrwReportCode. Report is set back to null on
    // refusal, so a caller never holds a report it may not use.
    if (!static_cast<const TnrwReportCode&>(Report->ReportCode()).OwnThread()) {
        Report = nullptr;
        return Fail(nrwErroThread, QStringLiteral("Erro: O relatório %1 só atende à linha de execução que o criou").arg(Handle));
    }
    return nrwOk;
}

// Counts UTF-8 bytes, not characters: 67,108,864 at most for one text argument.
constexpr std::int32_t MaxText = 64 * 1024 * 1024;

// A text argument; false for a null pointer with a length, or a length out of range.
bool Text(const char* Data, std::int32_t Length, QString& Out) {
    // A null pointer with length 0 is accepted and gives an empty text, so callers need no dummy
    // pointer for it.
    if (Length < 0 || Length > MaxText || (Data == nullptr && Length > 0)) {
        return false;
    }
    Out = QString::fromUtf8(Data, Length);
    return true;
}

// Thrown by Arg, Out and Texts, and turned into nrwErroArgumento by Call. Code that uses these
// helpers outside Call needs its own handler, as ApiUltimoErro has.
struct TArgumentError {};

QString Arg(const char* Data, std::int32_t Length) {
    QString Out;
    if (!Text(Data, Length, Out)) {
        throw TArgumentError{};
    }
    return Out;
}

// Many functions call this before the report does its work, so that a null result pointer refuses
// the call without side effects.
template <class T>
T& Out(T* Pointer) {
    if (Pointer == nullptr) {
        throw TArgumentError{};
    }
    return *Pointer;
}

// Without Quiet a buffer too small becomes the last error.
std::int32_t Copy(const QString& Value, char* Buffer, std::int32_t BufferSize, std::int32_t* Needed,
                  bool Quiet = false) {
    const QByteArray Bytes = Value.toUtf8();
    // The size includes the closing zero and counts UTF-8 bytes: "abc" needs 4, "é" needs 3.
    const auto Size = static_cast<std::int32_t>(Bytes.size()) + 1;
    // Written before the buffer is checked, so a refused caller learns how much to allocate. A
    // null Buffer therefore works as a size query.
    Out(Needed) = Size;
    if (Buffer == nullptr || BufferSize < Size) {
        return Quiet ? nrwErroBuffer : Fail(nrwErroBuffer, QStringLiteral("Erro: O resultado precisa de %1 bytes").arg(Size));
    }
    // Size is one more than the text's bytes; the extra byte is the zero that QByteArray keeps
    // after its data.
    std::memcpy(Buffer, Bytes.constData(), static_cast<std::size_t>(Size));
    return nrwOk;
}

// The lines joined by CR LF.
QString JoinLines(const TStrings* Lines) {
    QStringList Joined;
    for (Integer I = 0; I < Lines->Count(); ++I) {
        Joined.append(Lines->Strings(I));
    }
    // The separator stands only between lines: "a" and "b" give a, CR LF, b with nothing after it,
    // and an empty list gives an empty text.
    return Joined.join(QStringLiteral("\r\n"));
}

// Runs Body on the handle's report; nothing thrown leaves.
template <class F>
std::int32_t Call(std::int32_t Handle, F&& Body) noexcept {
    // The function is noexcept and its callers may sit in another library, so the handlers must
    // cover everything. They run from the specific to the general; EAbort has to stay ahead of
    // Exception to keep its own status.
    try {
        rtl::TForeignCall::THostScope Host;
        TnrwReport* Report = nullptr;
        if (const std::int32_t Status = Resolve(Handle, Report); Status != nrwOk) {
            return Status;
        }
        return Body(*Report);
    } catch (const TArgumentError&) {
        return Fail(nrwErroArgumento, QStringLiteral("Erro: Argumento nulo ou tamanho inválido"));
    } catch (const EAbort&) {
        // An abort is no error to show, so it carries an empty message and is told apart by its
        // status alone.
        return Fail(nrwAbortado, QString());
    } catch (const Exception& E) {
        return Fail(nrwErro, E.Message());
    } catch (const std::exception& E) {
        return Fail(nrwErro, QString::fromLocal8Bit(E.what()));
    } catch (...) {
        return Fail(nrwErro, QStringLiteral("Erro desconhecido"));
    }
}

// ---- The service table --------------------------------------------------------------------------

std::int32_t ApiUltimoErro(char* Buffer, std::int32_t BufferSize, std::int32_t* Needed) {
    try {
        // Quiet keeps a buffer that is too small from replacing the very message being read, so
        // the caller can ask again with the size from Needed. No handle is taken, so this also
        // works after a handle was refused.
        return Copy(LastError, Buffer, BufferSize, Needed, true);
    } catch (...) {
        return nrwErroArgumento;
    }
}

std::int32_t ApiReportarErro(std::int32_t Handle, const char* Message, std::int32_t Length) {
    return Call(Handle, [&](TnrwReport& R) {
        static_cast<const TnrwReportCode&>(R.ReportCode()).SetReportCodeError(Arg(Message, Length));
        return nrwOk;
    });
}

std::int32_t ApiDelphiPrintSection(std::int32_t Handle, std::int32_t Section) {
    // One call may close a page and open another before it returns. An abort raised while printing
    // reaches the library as nrwAbortado.
    return Call(Handle, [&](TnrwReport& R) {
        R.DelphiPrintSection(Section);
        return nrwOk;
    });
}

std::int32_t ApiRepPrintSection(std::int32_t Handle, std::int32_t Section, std::int32_t* Result) {
    return Call(Handle, [&](TnrwReport& R) {
        // Checked before printing: a null pointer found afterwards would refuse a call whose
        // section is already on the page.
        Out(Result);
        *Result = R.RepPrintSection(Section) ? 1 : 0;
        return nrwOk;
    });
}

std::int32_t ApiCSLShowProgress(std::int32_t Handle, std::int32_t Count, std::int32_t Total, std::int32_t* Cancelled) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Cancelled);
        *Cancelled = R.CSLShowProgress(Count, Total) ? 1 : 0;
        return nrwOk;
    });
}

std::int32_t ApiDelphiPrintLabel(std::int32_t Handle) {
    return Call(Handle, [](TnrwReport& R) {
        R.DelphiPrintLabel();
        return nrwOk;
    });
}

std::int32_t ApiRepInterno(std::int32_t Handle, const char* ClassName, std::int32_t ClassNameLength) {
    return Call(Handle, [&](TnrwReport& R) {
        R.RepInterno(Arg(ClassName, ClassNameLength));
        return nrwOk;
    });
}

// Count texts given as pointers and lengths.
TnStringArray Texts(const char* const* Data, const std::int32_t* Lengths, std::int32_t Count) {
    // With Count 0 both arrays may be null. Otherwise both are required, and each text is checked
    // on its own by Arg.
    if (Count < 0 || (Count > 0 && (Data == nullptr || Lengths == nullptr))) {
        throw TArgumentError{};
    }
    TnStringArray Out;
    Out.reserve(Count);
    for (std::int32_t I = 0; I < Count; ++I) {
        Out.append(Arg(Data[I], Lengths[I]));
    }
    return Out;
}

std::int32_t ApiMsgConfigurar(std::int32_t Handle, const char* const* Colunas, const std::int32_t* Lengths,
                              std::int32_t Count) {
    return Call(Handle, [&](TnrwReport& R) {
        R.MsgConfigurar(Texts(Colunas, Lengths, Count));
        return nrwOk;
    });
}

std::int32_t ApiMsgMensagem(std::int32_t Handle, const char* Mensagem, std::int32_t Length) {
    return Call(Handle, [&](TnrwReport& R) {
        R.MsgMensagem(Arg(Mensagem, Length));
        return nrwOk;
    });
}

std::int32_t ApiMsgMensagemImagem(std::int32_t Handle, std::int32_t ImageIndex, const char* Mensagem,
                                  std::int32_t Length) {
    return Call(Handle, [&](TnrwReport& R) {
        R.MsgMensagem(Integer{ImageIndex}, Arg(Mensagem, Length));
        return nrwOk;
    });
}

std::int32_t ApiMsgMensagemTipo(std::int32_t Handle, std::int32_t Tipo, const char* Mensagem, std::int32_t Length,
                                const char* const* Strings, const std::int32_t* Lengths, std::int32_t Count) {
    return Call(Handle, [&](TnrwReport& R) {
        // The number comes from outside and is cast to the enumeration below, so values beyond the
        // two ends, which are themselves allowed, are refused first.
        if (Tipo < ntMsgErro || Tipo > ntMsgRoboAlerta) {
            throw TArgumentError{};
        }
        const auto Kind = static_cast<TnTipoMensagem>(Tipo);
        const QString Text = Arg(Mensagem, Length);
        const TnStringArray Columns = Texts(Strings, Lengths, Count);
        // An empty list selects the overload without columns rather than passing an empty array
        // on.
        if (Columns.isEmpty()) {
            R.MsgMensagem(Kind, Text);
        } else {
            R.MsgMensagem(Kind, Text, Columns);
        }
        return nrwOk;
    });
}

std::int32_t ApiMsgGerarTxtConteudo(std::int32_t Handle, char* Buffer, std::int32_t BufferSize,
                                    std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Needed);
        return Copy(R.MsgGerarTxtConteudo(), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiSetCSLIsPageEnd(std::int32_t Handle, std::int32_t Value) {
    return Call(Handle, [&](TnrwReport& R) {
        R.SetCSLIsPageEnd(Value != 0);
        return nrwOk;
    });
}

std::int32_t ApiDelphiCanPrintSection(std::int32_t Handle, std::int32_t Section, std::int32_t* Result) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Result) = R.DelphiCanPrintSection(Section) ? 1 : 0;
        return nrwOk;
    });
}

std::int32_t ApiDelphiCanPrintSections(std::int32_t Handle, const std::int32_t* Pairs, std::int32_t Count,
                                       std::int32_t* Result) {
    return Call(Handle, [&](TnrwReport& R) {
        // Count is the number of integers, not of pairs: two sections with their repetitions need
        // Count 4.
        if (Count < 0 || (Pairs == nullptr && Count > 0)) {
            throw TArgumentError{};
        }
        Out(Result) = R.DelphiCanPrintSection(std::vector<Integer>(Pairs, Pairs + Count)) ? 1 : 0;
        return nrwOk;
    });
}

// An answer of the report as an integer (flags 0 or 1).
template <auto Member>
std::int32_t ApiAnswer(std::int32_t Handle, std::int32_t* Value) {
    // The member is a template argument, so each getter named in the table becomes a plain
    // function of its own with no captured state. A bool answer converts to 0 or 1.
    return Call(Handle, [&](TnrwReport& R) {
        Out(Value) = static_cast<std::int32_t>((R.*Member)());
        return nrwOk;
    });
}

// The same scheme for operations without arguments; success is reported by the status alone.
template <auto Member>
std::int32_t ApiDo(std::int32_t Handle) {
    return Call(Handle, [](TnrwReport& R) {
        (R.*Member)();
        return nrwOk;
    });
}

std::int32_t ApiSetDelphiIni(std::int32_t Handle, std::int32_t Value) {
    return Call(Handle, [&](TnrwReport& R) {
        R.SetDelphiIni(Value != 0);
        return nrwOk;
    });
}

std::int32_t ApiGetDelphiObjCaption(std::int32_t Handle, const char* Name, std::int32_t NameLength, char* Buffer,
                                    std::int32_t BufferSize, std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        return Copy(R.GetDelphiObjCaption(Arg(Name, NameLength)), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiSetDelphiObjCaption(std::int32_t Handle, const char* Name, std::int32_t NameLength, const char* Value,
                                    std::int32_t ValueLength) {
    return Call(Handle, [&](TnrwReport& R) {
        R.SetDelphiObjCaption(Arg(Name, NameLength), Arg(Value, ValueLength));
        return nrwOk;
    });
}

std::int32_t ApiDelphiObjProperty(std::int32_t Handle, const char* ObjName, std::int32_t ObjNameLength,
                                  const char* PropName, std::int32_t PropNameLength, const char* NewValue,
                                  std::int32_t NewValueLength, char* Buffer, std::int32_t BufferSize,
                                  std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Needed);
        const QString Obj = Arg(ObjName, ObjNameLength);
        const QString Prop = Arg(PropName, PropNameLength);
        std::optional<QString> Value;
        // Null means read only, whatever the length says. A non-null pointer with length 0 is a
        // real value and sets the property to an empty text.
        if (NewValue != nullptr) {
            Value = Arg(NewValue, NewValueLength);
        }
        return Copy(R.DelphiObjProperty(Obj, Prop, Value ? &*Value : nullptr), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiItemPorNome(std::int32_t Handle, std::int32_t Kind, const char* Name, std::int32_t NameLength,
                            std::int32_t* Exists) {
    return Call(Handle, [&](TnrwReport& R) {
        const QString N = Arg(Name, NameLength);
        Out(Exists);
        bool Found = false;
        // A missing name gives 0, but RichByName throws when the name belongs to another kind of
        // object, and that call ends as nrwErro with Exists not written. An unknown Kind counts as
        // a bad argument.
        switch (Kind) {
            case nrwObjetoLabel: Found = R.LabelByName(N) != nullptr; break;
            case nrwObjetoMemo: Found = R.MemoByName(N) != nullptr; break;
            case nrwObjetoRichText: Found = R.RichByName(N) != nullptr; break;
            case nrwObjetoShape: Found = R.ShapeByName(N) != nullptr; break;
            case nrwObjetoImage: Found = R.ImageByName(N) != nullptr; break;
            case nrwObjetoGrafico: Found = R.GraficoByName(N) != nullptr; break;
            case nrwObjetoBarcode: Found = R.BarcodeByName(N) != nullptr; break;
            default: throw TArgumentError{};
        }
        *Exists = Found ? 1 : 0;
        return nrwOk;
    });
}

std::int32_t ApiWrapTextFixa(std::int32_t Handle, const char* ItemName, std::int32_t ItemNameLength,
                             const char* TextData, std::int32_t TextLength, std::int32_t NaoPorChar1, char* Buffer,
                             std::int32_t BufferSize, std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Needed);
        const QString Name = Arg(ItemName, ItemNameLength);
        const QString Value = Arg(TextData, TextLength);
        TnpqLabel* Label = R.LabelByName(Name);
        // A missing label is an error here, unlike in ApiItemPorNome, because there is nothing
        // whose measures the text could be wrapped to.
        if (Label == nullptr) {
            throw EnpqError(QStringLiteral("Erro: Nome de objeto [%1] não existe").arg(Name));
        }
        TStringList Lines;
        // The text is split into lines, wrapped within the same list and joined again, so the
        // result uses CR LF whatever breaks came in.
        Lines.SetText(Value);
        R.WrapTextFixa(&Lines, Label, NaoPorChar1 != 0);
        return Copy(JoinLines(&Lines), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiTabFieldIndex(std::int32_t Handle, const char* Name, std::int32_t NameLength, std::int32_t* Table,
                              std::int32_t* Field) {
    return Call(Handle, [&](TnrwReport& R) {
        const QString N = Arg(Name, NameLength);
        Out(Table);
        Out(Field);
        // TabFieldIndex fills SmallInt references while the library's pointers are 32 bits wide,
        // so locals stand between them. They start at -1, which is what the library gets if they
        // are left untouched.
        SmallInt Tab = -1;
        SmallInt Fld = -1;
        R.TabFieldIndex(N, Tab, Fld);
        *Table = Tab;
        *Field = Fld;
        return nrwOk;
    });
}

std::int32_t ApiTabAsString(std::int32_t Handle, std::int32_t Table, std::int32_t Field, char* Buffer,
                            std::int32_t BufferSize, std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Needed);
        return Copy(R.TabAsString(Table, Field), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiGetParamValue(std::int32_t Handle, const char* Alias, std::int32_t AliasLength, char* Buffer,
                              std::int32_t BufferSize, std::int32_t* Needed) {
    return Call(Handle, [&](TnrwReport& R) {
        Out(Needed);
        return Copy(R.Params()->Values(Arg(Alias, AliasLength)), Buffer, BufferSize, Needed);
    });
}

std::int32_t ApiSetParamValue(std::int32_t Handle, const char* Alias, std::int32_t AliasLength, const char* Value,
                              std::int32_t ValueLength) {
    return Call(Handle, [&](TnrwReport& R) {
        const QString A = Arg(Alias, AliasLength);
        R.Params()->SetValues(A, Arg(Value, ValueLength));
        return nrwOk;
    });
}

// One constant table serves all reports, since each report is named by its handle in the call. It
// starts zeroed, so a function added to TnrwApi but not assigned here stays a null pointer.
const TnrwApi Api = [] {
    TnrwApi A{};
    A.Size = sizeof(TnrwApi);
    A.Versao = NRW_API_VERSAO;
    A.UltimoErro = ApiUltimoErro;
    A.ReportarErro = ApiReportarErro;
    A.DelphiPrintSection = ApiDelphiPrintSection;
    A.RepPrintSection = ApiRepPrintSection;
    A.CSLShowProgress = ApiCSLShowProgress;
    A.SetCSLIsPageEnd = ApiSetCSLIsPageEnd;
    A.DelphiCanPrintSection = ApiDelphiCanPrintSection;
    A.DelphiCanPrintSections = ApiDelphiCanPrintSections;
    A.GetCSLIsPageEnd = ApiAnswer<&TnrwReport::CSLIsPageEnd>;
    A.GetDelphiIni = ApiAnswer<&TnrwReport::DelphiIni>;
    A.SetDelphiIni = ApiSetDelphiIni;
    A.GetDelphiObjCaption = ApiGetDelphiObjCaption;
    A.SetDelphiObjCaption = ApiSetDelphiObjCaption;
    A.DelphiObjProperty = ApiDelphiObjProperty;
    A.ItemPorNome = ApiItemPorNome;
    A.WrapTextFixa = ApiWrapTextFixa;
    A.TabFirst = ApiDo<&TnrwReport::TabFirst>;
    A.TabNext = ApiDo<&TnrwReport::TabNext>;
    A.TabPrior = ApiDo<&TnrwReport::TabPrior>;
    A.TabEof = ApiAnswer<&TnrwReport::TabEof>;
    A.TabBof = ApiAnswer<&TnrwReport::TabBof>;
    A.TabRecordCount = ApiAnswer<&TnrwReport::TabRecordCount>;
    A.TabFieldIndex = ApiTabFieldIndex;
    A.TabAsString = ApiTabAsString;
    A.GetParamValue = ApiGetParamValue;
    A.SetParamValue = ApiSetParamValue;
    A.DelphiPrintLabel = ApiDelphiPrintLabel;
    A.RepInterno = ApiRepInterno;
    A.MsgConfigurar = ApiMsgConfigurar;
    A.MsgLimparListaMensagem = ApiDo<&TnrwReport::MsgLimparListaMensagem>;
    A.MsgMensagem = ApiMsgMensagem;
    A.MsgMensagemImagem = ApiMsgMensagemImagem;
    A.MsgMensagemTipo = ApiMsgMensagemTipo;
    A.MsgGerarTxtConteudo = ApiMsgGerarTxtConteudo;
    return A;
}();

}  // namespace

// Takes the handle and the current thread once, so the report must already have its handle, and it
// has to be built on the thread that will run the report code. Resolve refuses other threads from
// then on.
TnrwReportCode::TnrwReportCode(TnrwReport* Report)
    : FReport(Report), FHandle(Report->Handle()), FThread(std::this_thread::get_id()) {}

TnrwReportCode::~TnrwReportCode() {
    // The report and its parameters must still exist at this point: the event object they hold is
    // released through them.
    if (TnpqPowerParam* Set = FReport->Params()) {
        Set->LiberarObjetoEvento();
    }
}

const TnrwApi* TnrwReportCode::ReportCodeApi() const {
    return &Api;
}

QString TnrwReportCode::TakeReportCodeError() const {
    QString Message;
    // Reading also clears: the swap leaves FError empty, so a message is delivered once and a
    // second call answers an empty text.
    std::swap(Message, FError);
    return Message;
}

// ---- The report's operations --------------------------------------------------------------------

bool TnrwReportCode::OwnThread() const {
    return FThread == std::this_thread::get_id();
}

const TnpqReportCodeSource& TnrwReport::ReportCode() const {
    return *FReportCode;
}

TnrwReportEvents* TnrwReport::ReportEvents() const {
    // Null both without parameters and when the event object is of another class, so callers need
    // just one test.
    return Params() != nullptr ? dynamic_cast<TnrwReportEvents*>(Params()->ObjetoEvento()) : nullptr;
}

std::unique_ptr<TnpqEventosRelatorio> TnrwReport::CriarEventos(const TnrwEventosClasse* Classe,
                                                               rtl::TSharedLibrary& Biblioteca) {
    return std::make_unique<TnrwReportEvents>(this, Classe, Biblioteca);
}

// ---- Printing driven by report code ----------------------------------------------------------

namespace {
// How DelphiPrintSection uses the section numbers: 0 and 1 open each page, 2 to 7 go before a
// detail, 8 is the detail, and 44 to 49 follow it, printed when the next detail or the end of the
// report arrives.
constexpr Integer CodePageHeaderSlot = 1;
constexpr Integer CodeDetailSlot = 8;
}  // namespace

bool TnrwReport::ReportLibraryFound() const {
    return !npqClass::LocateReportLibrary(DllName(), true, DataModel()).isEmpty();
}

void TnrwReport::CallReportCode() {
    try {
        // An event object takes precedence; the data model runs the library only when there is
        // none.
        if (TnrwReportEvents* Events = ReportEvents()) {
            Events->Imprimir();
        } else if (TnpqModel* Model = DataModel()) {
            Model->DLLExecute(&ReportCode(), DllName());
        } else {
            throw EnpqError(QStringLiteral("Erro: O relatório %1 não tem modelo de dados para a biblioteca %2")
                                .arg(ReportName, DllName()));
        }
    } catch (const EnpqError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& E) {
        // Other standard exceptions leave as EnpqError with their text kept, so callers meet one
        // error type besides EAbort. The two handlers above let errors of those types through
        // unwrapped.
        const auto* Given = dynamic_cast<const Exception*>(&E);
        throw EnpqError(Given != nullptr ? Given->Message() : QString::fromLocal8Bit(E.what()));
    }
}

void TnrwReport::RunReportCode() {
    // FDelphiIni means that no page has been opened yet. All flags are set again on each run,
    // because a former run may have ended halfway through a page.
    FDelphiIni = true;
    FDelphiFinishPage = 0;
    FDelphiCanNextSection = true;
    FDelphiCanFinishPage = false;
    FDelphibIsDetail = false;
    FCSLIsPageEnd = false;
    FDelphiAbortado = false;
    try {
        CallReportCode();
        // Call turns an abort into a status, and a library may ignore that and return normally.
        // The flag remembers the abort, which is raised again here.
        if (FDelphiAbortado) {
            throw EAbort(QString());
        }
    } catch (const std::exception& E) {
        // A store without pages cannot be read: nothing printed leaves an empty page.
        if (FDelphiIni) {
            BeginPage(false);
            FDelphiIni = false;
        }
        FinishPage();
        FinishReport();
        FDelphiCanFinishPage = false;
        // The flag counts as much as the exception's type: after an abort the report ends as
        // aborted even if the library raised some other error on its way out.
        if (FDelphiAbortado || dynamic_cast<const EAbort*>(&E) != nullptr) {
            throw EAbort(QString());
        }
        throw;
    }
    // Still set means the code finished without starting a page. The report then gets one page
    // without sections, unless IgnorarFinal or IgnorarInicio is set, in which case no page is
    // made.
    if (FDelphiIni) {
        if (!IgnorarFinal && !IgnorarInicio) {
            BeginPage(false);
            FinishPage();
        }
        FDelphiIni = false;
        FDelphiCanFinishPage = false;
    }
    FDelphiEof = true;
    // True only while a page is open. The sections that follow the last detail are still due,
    // since no further detail came to trigger them; they stop as soon as the page is full, and
    // then the footers close it.
    if (FDelphiCanFinishPage) {
        for (Integer I = 44; I <= 49 && !IsPageEnd; ++I) {
            PrintSection(I);
        }
        FinishPageWithFooters();
    }
}

void TnrwReport::DelphiPrintSection(Integer iSection) {
    // The flag stays set after an abort, so a library that goes on printing in spite of the status
    // is stopped at each further call.
    if (FDelphiAbortado) {
        throw EAbort(QString());
    }
    // A section that overflows an open page takes three passes: the first tries it and sets
    // IsPageEnd, the second closes the page with its footers, the third opens a new page and
    // prints it again. A section that fits needs one.
    do {
        bool MemoContinued = false;
        bool Opened = false;
        if (FDelphiCanNextSection) {
            // A further detail on an open page first prints what follows the previous one. With
            // FDelphiIni set there is no previous one, so this is skipped.
            if (iSection == CodeDetailSlot && !IsPageEnd && !FDelphiIni) {
                FDelphibIsDetail = true;
                for (Integer I = 44; I <= 49 && !IsPageEnd; ++I) {
                    PrintSection(I);
                }
            }
            // The page is closed only if it is still open. In the other case none was begun, or
            // SetCSLIsPageEnd has closed it already, and the flag is raised for the page that is
            // in use or about to open.
            if (IsPageEnd && FDelphiCanFinishPage) {
                ++FDelphiFinishPage;
                FinishPageWithFooters();
            } else {
                FDelphiCanFinishPage = true;
            }
            FCSLIsPageEnd = IsPageEnd;
            if (FCSLIsPageEnd) {
                // With this flag off, the next pass skips the closing steps and goes straight to
                // the new page. The continue jumps to the loop's test, which holds because
                // FCSLIsPageEnd was just set.
                FDelphiCanNextSection = false;
                continue;
            }
        } else {
            FDelphiCanNextSection = true;
        }
        if (IsPageEnd || FDelphiIni) {
            FDelphiIni = false;
            BeginPage(true);
            PrintSection(0);
            PrintSection(CodePageHeaderSlot);
            // Memos left over from the former page come before any new section. When this answers
            // true, the section is not printed in this pass.
            MemoContinued = PrintPendingMemos();
            FDelphibIsDetail = false;
            IsPageEnd = false;
            Opened = true;
            // The rest of the memos did not fit either, so this page counts as full and the
            // following passes close it and open another.
            if (FTemMaisMemo) {
                FDelphiCanNextSection = true;
                IsPageEnd = true;
            }
        }
        if (!MemoContinued) {
            // Sections 2 to 7 are offered on each pass that tries the detail, so also on the new
            // page after an overflow. If one of them fills the page, the detail is not tried in
            // this pass.
            if (iSection == CodeDetailSlot) {
                for (Integer I = 2; I <= 7 && !IsPageEnd; ++I) {
                    PrintSection(I);
                }
            }
            if (!IsPageEnd) {
                PrintSection(iSection);
            }
            // Not even a new page holds it: printing it again would only add pages.
            if (IsPageEnd && ((iSection == CodeDetailSlot && !FDelphibIsDetail) || Opened)) {
                npqUtil::ShowMessageDlg(QStringLiteral("Erro: As seções são muito altas para ajustar em uma página."),
                                        mtError, TMsgDlgButtons{mbOK});
                // Set before the throw, because the exception may end as a mere status in the
                // library; RunReportCode relies on the flag to end the report as aborted.
                FDelphiAbortado = true;
                throw EAbort(QString());
            }
        }
        FCSLIsPageEnd = IsPageEnd;
    } while (FCSLIsPageEnd);
}

bool TnrwReport::RepPrintSection(Integer _ASectionNo) {
    // The loop there ends only once FCSLIsPageEnd is false, so a normal return answers true; a
    // section that cannot be printed leaves as an exception instead.
    DelphiPrintSection(_ASectionNo);
    return !FCSLIsPageEnd;
}

void TnrwReport::SetCSLIsPageEnd(bool Value) {
    // Only a first true has an effect: false does not reopen a page, and a repeated true does not
    // close it twice.
    if (!Value || FCSLIsPageEnd) {
        return;
    }
    FCSLIsPageEnd = true;
    IsPageEnd = true;
    // The page is closed at once, not at the next section. Clearing the flag keeps
    // DelphiPrintSection and RunReportCode from printing the footers again, while IsPageEnd makes
    // the next section open a new page.
    if (FDelphiCanFinishPage) {
        FinishPageWithFooters();
        FDelphiCanFinishPage = false;
    }
}

bool TnrwReport::CSLShowProgress(Integer iCount, Integer iTotal) {
    return ShowProgress(iCount, iTotal);
}

bool TnrwReport::DelphiCanPrintSection(Integer iSection) const {
    // The last slot is accepted without looking at the space left or at whether a section exists
    // there.
    if (iSection == SlotCount - 1) {
        return true;
    }
    const TnpqSection* Section = GetSections(iSection);
    // The section must end above FooterStart: at Y 900 with FooterStart 1000, a height of 99 fits
    // and 100 does not.
    return Section != nullptr && !IsPageEnd && PagePoint.Y + Section->Height < FooterStart;
}

bool TnrwReport::DelphiCanPrintSection(const std::vector<Integer>& iSectionsSectionVezes) const {
    Int64 Total = 0;
    // The numbers are read in pairs of section and repetitions: {8, 3, 9, 1} adds three heights of
    // section 8 and one of section 9. A last number without a partner is ignored, and a missing
    // section adds nothing.
    for (std::size_t I = 0; I + 1 < iSectionsSectionVezes.size(); I += 2) {
        if (const TnpqSection* Section = GetSections(iSectionsSectionVezes[I])) {
            // The product is taken in 64 bits, so a large repetition count does not overflow
            // before the comparison.
            Total += static_cast<Int64>(Section->Height) * iSectionsSectionVezes[I + 1];
        }
    }
    // Here the total may reach FooterStart exactly.
    return PagePoint.Y + Total <= FooterStart;
}

namespace {

[[noreturn]] void RaiseNotCaptioned(const QString& Name) {
    throw EnpqError(QStringLiteral("Erro: Nome de objeto [%1] não é uma Etiqueta ou objeto de Memorando").arg(Name));
}

}  // namespace

QString TnrwReport::GetDelphiObjCaption(const QString& _AName) {
    const QString Name = npqNames::Cut(_AName);
    const bool Was = ShowError;
    // Error reporting is off during the search, because an unknown name is a normal case that
    // answers an empty text. The former setting is put back before anything else happens.
    ShowError = false;
    const Integer Index = GetObjectNameIndex(Name);
    ShowError = Was;
    if (Index < 0) {
        return {};
    }
    TnpqObject* Item = GetObjects(Index);
    if (auto* Memo = dynamic_cast<TnpqMemo*>(Item)) {
        return JoinLines(Memo->Memo());
    }
    if (auto* Rich = dynamic_cast<TnpqRichText*>(Item)) {
        return JoinLines(Rich->Memo());
    }
    if (auto* Label = dynamic_cast<TnpqLabel*>(Item)) {
        return Label->Caption();
    }
    // The object exists but has no text of its own, which is an error, unlike a missing name.
    RaiseNotCaptioned(Name);
}

void TnrwReport::SetDelphiObjCaption(const QString& _AName, const QString& Value) {
    const QString Name = npqNames::Cut(_AName);
    const bool Was = ShowError;
    ShowError = false;
    const Integer Index = GetObjectNameIndex(Name);
    ShowError = Was;
    if (Index < 0) {
        return;
    }
    TnpqObject* Item = GetObjects(Index);
    if (auto* Memo = dynamic_cast<TnpqMemo*>(Item)) {
        Memo->Memo()->SetText(Value);
        // The tokens belong to the old text until they are parsed again, so text and TokenCount
        // have to change together in each of these branches.
        Memo->TokenCount = ParseTokens(Memo->Memo(), Memo->Tokens);
    } else if (auto* Rich = dynamic_cast<TnpqRichText*>(Item)) {
        Rich->Memo()->SetText(Value);
        Rich->TokenCount = ParseTokens(Rich->Memo(), Rich->Tokens);
    } else if (auto* Label = dynamic_cast<TnpqLabel*>(Item)) {
        Label->SetCaption(Value);
        // ParseTokens takes a list, so the caption goes in as a single line of FInput. That list
        // is shared working space of the report, and what it held before is lost.
        FInput->Clear();
        FInput->Add(Value);
        Label->TokenCount = ParseTokens(FInput.get(), Label->Tokens);
    } else {
        RaiseNotCaptioned(Name);
    }
    Item->SetTag(0);
}

TnpqRichText* TnrwReport::RichByName(const QString& sName) const {
    // The existence test comes first so that a missing name gives null without the index search
    // having to deal with it.
    const Integer Index = ObjectNameExists(sName) ? GetObjectNameIndex(sName) : -1;
    if (Index < 0) {
        return nullptr;
    }
    auto* Rich = dynamic_cast<TnpqRichText*>(GetObjects(Index));
    if (Rich == nullptr) {
        throw EnpqError(QStringLiteral("Erro: Nome de objeto [%1] não é um objeto de Memorando").arg(npqNames::Cut(sName)));
    }
    return Rich;
}

namespace {

// The value of one property as text; Value, when given, is set afterwards. Kinds without a
// text form answer "" and are left alone.
QString PropertyText(TObject* Target, const TPropInfo& Prop, const QVariant* Value) {
    // The old value is read before anything is set, so a call that writes returns what was there
    // before.
    QString Before;
    switch (Prop.Kind) {
        case tkInteger:
            Before = QString::number(Prop.GetOrd(Target));
            // Text goes through StrToInt, while a value of another type is converted by QVariant
            // itself.
            if (Value != nullptr) {
                Prop.SetOrd(Target, Value->typeId() == QMetaType::QString ? rtl::StrToInt(Value->toString())
                                                                          : Value->toInt());
            }
            break;
        case tkInt64:
            Before = QString::number(Prop.GetOrd(Target));
            if (Value != nullptr) {
                Prop.SetOrd(Target, Value->typeId() == QMetaType::QString ? rtl::StrToInt64(Value->toString())
                                                                          : Value->toLongLong());
            }
            break;
        case tkChar:
        case tkWChar:
            Before = QString(QChar(static_cast<char16_t>(Prop.GetOrd(Target))));
            if (Value != nullptr) {
                // A number given for a wide character is its code, so 65 sets A. For tkChar the
                // value is taken as text, so 65 sets 6. An empty text leaves the character as it
                // was.
                if (Prop.Kind == tkWChar && Value->typeId() != QMetaType::QString) {
                    Prop.SetOrd(Target, Value->toInt());
                } else if (const QString T = Value->toString(); !T.isEmpty()) {
                    Prop.SetOrd(Target, T.at(0).unicode());
                }
            }
            break;
        case tkEnumeration:
            // Enumerations answer the name of the value, or its number when no name table is
            // attached.
            Before = Prop.Enum != nullptr ? Prop.Enum->NameOf(static_cast<int>(Prop.GetOrd(Target)))
                                          : QString::number(Prop.GetOrd(Target));
            if (Value != nullptr) {
                rtl::SetPropValue(Target, &Prop, QVariant(Value->toString()));
            }
            break;
        case tkSet:
            Before = Prop.Enum != nullptr ? rtl::SetToString(*Prop.Enum, Prop.GetOrd(Target), false) : QString();
            // Without a name table the text cannot be turned into a set, so the property keeps its
            // value and the answer is empty.
            if (Value != nullptr && Prop.Enum != nullptr) {
                Prop.SetOrd(Target, rtl::StringToSet(*Prop.Enum, Value->toString()));
            }
            break;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
            Before = Prop.GetStr(Target);
            if (Value != nullptr) {
                Prop.SetStr(Target, Value->toString());
            }
            break;
        case tkVariant:
            Before = Prop.GetVariant(Target).toString();
            if (Value != nullptr) {
                Prop.SetVariant(Target, *Value);
            }
            break;
        default:
            break;
    }
    return Before;
}

}  // namespace

QString TnrwReport::DelphiObjProperty(const QString& _AObjName, const QString& _APropName, const QString* _ANewValue) {
    // A null pointer asks for the value without changing it; a pointer to an empty text writes
    // that empty text.
    if (_ANewValue == nullptr) {
        return ObjProperty(_AObjName, _APropName, nullptr);
    }
    const QVariant Value(*_ANewValue);
    return ObjProperty(_AObjName, _APropName, &Value);
}

QString TnrwReport::DelphiObjProperty(const QString& _AObjName, const QString& _APropName, const QVariant& _ANewValue) {
    // An invalid variant or one holding nullptr means read only, the counterpart of the null
    // pointer in the other overload.
    const bool ReadOnly = !_ANewValue.isValid() || _ANewValue.typeId() == QMetaType::Nullptr;
    return ObjProperty(_AObjName, _APropName, ReadOnly ? nullptr : &_ANewValue);
}

QString TnrwReport::ObjProperty(const QString& _AObjName, const QString& _APropName, const QVariant* _ANewValue) {
    TObject* Target = nullptr;
    if (_AObjName.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0) {
        // Report.Self answers the handle that the service table takes. It returns before any new
        // value is looked at, so it cannot be set.
        if (_APropName.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0) {
            return QString::number(Handle());
        }
        Target = this;
    } else {
        const bool Was = ShowError;
        ShowError = false;
        const Integer Index = GetObjectNameIndex(_AObjName);
        ShowError = Was;
        // An unknown object answers an empty text and nothing is set, while an unknown property of
        // a known object goes to the error further down.
        if (Index < 0) {
            return {};
        }
        Target = GetObjects(Index);
    }
    QString Name = _APropName;
    // Each part before a dot must be an object property, and the search moves into that object.
    // For Font.Color the target becomes the object in Font and the name Color.
    for (qsizetype Dot = Name.indexOf(u'.'); Dot >= 0 && Target != nullptr; Dot = Name.indexOf(u'.')) {
        const TPropInfo* Part = rtl::GetPropInfo(Target, Name.left(Dot));
        if (Part == nullptr || Part->Kind != tkClass) {
            // On leaving early the name still contains its dot, so the search below looks for the
            // whole remaining path on the last object reached.
            break;
        }
        TObject* Inner = Part->GetObject(Target);
        if (Inner == nullptr) {
            break;
        }
        Target = Inner;
        Name = Name.mid(Dot + 1);
    }
    const TPropInfo* Prop = rtl::GetPropInfo(Target, Name);
    if (Prop == nullptr) {
        rtl::GetPropValue(Target, Name);  // the property layer's error for an unknown name
        return {};
    }
    return PropertyText(Target, *Prop, _ANewValue);
}

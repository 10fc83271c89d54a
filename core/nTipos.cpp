/*
 * Gives module and product ordinals their run-time names and holds the process's current database
 * kind and reference date. Each name table is joined once into a single text, from which
 * EnumInfoOf builds the type information that the header's registrations request during start-up.
 * The two process-wide values are atomics, so any thread may read or replace them without a lock,
 * but a change is seen by the whole process.
 */
#include "core/nTipos.h"

#include <QByteArray>
#include <array>
#include <atomic>
#include <cstddef>

#include "platform/rtl/DateTime.h"

// --- Module and product tables ------------------------------------------------------------------------
// One name per member, in ordinal order. These are placeholder names: the tables are to be filled
// from the suite's module list (a four-letter prefix and a three-letter module code each) and
// product list ("np" + the product name as in version information), keeping the counts.

namespace {
// The position is the ordinal: entry 5 names TnPerModulo(5). Surplus entries do not compile, but
// missing ones leave null pointers at the end, so TnPerModuloCount in the header must change along
// with the table.
constexpr std::array<const char*, TnPerModuloCount> ModulosDaSuite = {
    "Modulo000", "Modulo001", "Modulo002", "Modulo003", "Modulo004", "Modulo005", "Modulo006", "Modulo007",
    "Modulo008", "Modulo009", "Modulo010", "Modulo011", "Modulo012", "Modulo013", "Modulo014", "Modulo015",
    "Modulo016", "Modulo017", "Modulo018", "Modulo019", "Modulo020", "Modulo021", "Modulo022", "Modulo023",
    "Modulo024", "Modulo025", "Modulo026", "Modulo027", "Modulo028", "Modulo029", "Modulo030", "Modulo031",
    "Modulo032", "Modulo033", "Modulo034", "Modulo035", "Modulo036", "Modulo037", "Modulo038", "Modulo039",
    "Modulo040", "Modulo041", "Modulo042", "Modulo043", "Modulo044", "Modulo045", "Modulo046", "Modulo047",
    "Modulo048", "Modulo049", "Modulo050", "Modulo051", "Modulo052", "Modulo053", "Modulo054", "Modulo055",
    "Modulo056", "Modulo057", "Modulo058", "Modulo059", "Modulo060", "Modulo061", "Modulo062", "Modulo063",
    "Modulo064", "Modulo065", "Modulo066", "Modulo067", "Modulo068", "Modulo069", "Modulo070", "Modulo071",
    "Modulo072", "Modulo073", "Modulo074", "Modulo075", "Modulo076", "Modulo077", "Modulo078", "Modulo079",
    "Modulo080", "Modulo081", "Modulo082", "Modulo083", "Modulo084", "Modulo085", "Modulo086", "Modulo087",
    "Modulo088", "Modulo089", "Modulo090", "Modulo091", "Modulo092", "Modulo093", "Modulo094", "Modulo095",
    "Modulo096", "Modulo097", "Modulo098", "Modulo099", "Modulo100", "Modulo101", "Modulo102", "Modulo103",
    "Modulo104", "Modulo105", "Modulo106", "Modulo107", "Modulo108", "Modulo109", "Modulo110", "Modulo111",
    "Modulo112", "Modulo113", "Modulo114", "Modulo115", "Modulo116", "Modulo117", "Modulo118", "Modulo119",
    "Modulo120", "Modulo121", "Modulo122", "Modulo123", "Modulo124", "Modulo125", "Modulo126", "Modulo127",
    "Modulo128", "Modulo129", "Modulo130", "Modulo131", "Modulo132", "Modulo133", "Modulo134", "Modulo135",
    "Modulo136", "Modulo137", "Modulo138", "Modulo139", "Modulo140", "Modulo141", "Modulo142", "Modulo143",
    "Modulo144", "Modulo145", "Modulo146", "Modulo147", "Modulo148", "Modulo149", "Modulo150", "Modulo151",
    "Modulo152", "Modulo153", "Modulo154", "Modulo155", "Modulo156", "Modulo157", "Modulo158", "Modulo159",
    "Modulo160", "Modulo161", "Modulo162", "Modulo163", "Modulo164", "Modulo165", "Modulo166", "Modulo167",
    "Modulo168", "Modulo169", "Modulo170", "Modulo171", "Modulo172", "Modulo173", "Modulo174", "Modulo175",
    "Modulo176", "Modulo177", "Modulo178", "Modulo179", "Modulo180", "Modulo181", "Modulo182", "Modulo183",
    "Modulo184", "Modulo185", "Modulo186", "Modulo187", "Modulo188", "Modulo189", "Modulo190", "Modulo191",
};

// npTarnex has to stay first, because the header defines that constant as ordinal 0. The length is
// tied to TnProdutoCount in the same way as the module table.
constexpr std::array<const char*, TnProdutoCount> ProdutosDaSuite = {
    "npTarnex",    "npProduto01", "npProduto02", "npProduto03", "npProduto04", "npProduto05", "npProduto06",
    "npProduto07", "npProduto08", "npProduto09", "npProduto10", "npProduto11", "npProduto12", "npProduto13",
    "npProduto14", "npProduto15", "npProduto16", "npProduto17", "npProduto18", "npProduto19", "npProduto20",
};

// Joins the names in table order, as in "Modulo000, Modulo001, Modulo002". The separator is
// written only once the text has content, so none leads or trails.
template <std::size_t N>
QByteArray ListaDeMembros(const std::array<const char*, N>& Nomes) {
    QByteArray Lista;
    for (const char* Nome : Nomes) {
        if (!Lista.isEmpty()) {
            Lista += ", ";
        }
        Lista += Nome;
    }
    return Lista;
}
}  // namespace

// The argument only selects the overload; its value is ignored. Both objects are local statics,
// built on the first call, so the result is ready even when another unit asks during its own
// start-up.
const TEnumInfo& EnumInfoOf(TnPerModulo) {
    // Must come before Info and live as long, since Info is built from a raw pointer into this
    // text.
    static const QByteArray Membros = ListaDeMembros(ModulosDaSuite);
    static const TEnumInfo Info("TnPerModulo", Membros.constData());
    return Info;
}

const TEnumInfo& EnumInfoOf(TnProduto) {
    static const QByteArray Membros = ListaDeMembros(ProdutosDaSuite);
    static const TEnumInfo Info("TnProduto", Membros.constData());
    return Info;
}

// --- Process-wide values ----------------------------------------------------------------------------

namespace nTipos {
namespace {
// Kept as an int and initialised from a constant, so it already holds FireBird before any start-up
// code runs.
std::atomic<int> TipoConAtualValor{static_cast<int>(TTipoCon::FireBird)};

TDateTime Hoje() {
    return rtl::Date();
}

// A local static rather than a plain global, so start-up code in another unit that asks for the
// date first still finds it initialised. The date is held as its double value, which an atomic can
// store.
std::atomic<double>& DataReferenciaValor() {
    static std::atomic<double> Valor{Hoje().Value};
    return Valor;
}

// The unit's start: the reference date is taken when the program starts, not on first use.
const bool DataReferenciaIniciada = (DataReferenciaValor(), true);
}  // namespace

// Relaxed order makes the read whole but orders nothing else: seeing a new kind does not mean that
// other data written before it is visible too.
TTipoCon TipoConAtual() {
    return static_cast<TTipoCon>(TipoConAtualValor.load(std::memory_order_relaxed));
}

// The previous kind is not returned, so code that switches it for a while must read TipoConAtual
// first and write that value back afterwards.
void SetTipoConAtual(TTipoCon Value) {
    TipoConAtualValor.store(static_cast<int>(Value), std::memory_order_relaxed);
}

// Repeats the initial value of TipoConAtualValor; keep the two the same.
void ResetTipoConAtual() {
    SetTipoConAtual(TTipoCon::FireBird);
}

// The value does not follow the clock: a process that runs past midnight still gets the earlier
// day until someone sets or resets it.
TDateTime DataReferencia() {
    return TDateTime(DataReferenciaValor().load(std::memory_order_relaxed));
}

// Stores the value as given, including any time of day: 45000.5 is not cut to 45000.
void SetDataReferencia(TDateTime Value) {
    DataReferenciaValor().store(Value.Value, std::memory_order_relaxed);
}

// Reads the clock again instead of restoring the date taken at start, so the two differ once the
// day has changed.
void ResetDataReferencia() {
    SetDataReferencia(Hoje());
}
}  // namespace nTipos

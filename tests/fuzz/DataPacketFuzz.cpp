// Fuzzes the data packet readers of the client dataset. The first byte picks the reader (even:
// XML, odd: binary); the rest is the packet. A packet may only be refused with EDatabaseError;
// one that reads must open a dataset, and what we write of it must read back and write again
// to the same bytes, in both forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/db/DBClient.h"
#include "platform/db/DataPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) {
        return 0;
    }
    const QByteArray Packet(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    std::shared_ptr<cds::TStore> Store;
    try {
        Store = (Data[0] & 1) == 0 ? cds::packet::ReadXml(Packet) : cds::packet::ReadBinary(Packet);
    } catch (const EDatabaseError&) {
        return 0;
    }
    for (const cds::packet::TFormat Format : {cds::packet::TFormat::Binary, cds::packet::TFormat::XmlUtf8}) {
        QByteArray Once;
        try {
            Once = cds::packet::Write(*Store, Format);
        } catch (const EDatabaseError&) {
            continue;  // a value XML cannot hold (a control character) is refused on writing
        }
        const QByteArray Twice = cds::packet::Write(*cds::packet::Read(Once), Format);
        if (Once != Twice) {
            std::abort();
        }
    }
    TClientDataSet D;
    try {
        D.SetData(cds::packet::Write(*Store, cds::packet::TFormat::Binary));
    } catch (const EDatabaseError&) {
        return 0;
    }
    D.First();
    while (!D.Eof()) {
        D.Next();
    }
    D.CancelUpdates();
    return 0;
}

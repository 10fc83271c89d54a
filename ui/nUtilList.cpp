#include "ui/nUtilList.h"

namespace nUtilList {

bool BuscaBinaria(Integer& Index, Integer Low, Integer High, const TCompararBusca& Compare) {
    // In 64 bits, so that ranges near the Integer limits do not overflow.
    Int64 Lo = Low;
    Int64 Hi = High;
    bool Achou = false;
    while (Lo <= Hi) {
        const Int64 Meio = (Lo + Hi) / 2;
        const Integer R = Compare(static_cast<Integer>(Meio));
        if (R < 0) {
            Lo = Meio + 1;
        } else {
            Hi = Meio - 1;
            if (R == 0) {
                Achou = true;
                Lo = Meio;
            }
        }
    }
    Index = static_cast<Integer>(Lo);
    return Achou;
}

}  // namespace nUtilList

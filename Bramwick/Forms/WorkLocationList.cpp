/*
 * Reads the IMM1295 blank form's work location lists once through std::call_once, and every caller
 * gets the same static optional.
 */
#include "Forms/WorkLocationList.h"

#include <mutex>

#include "EngineClient/Bramwick.h"
#include "Forms/FormCatalog.h"
#include "Model/AppResources.h"

const std::optional<BWWorkLocationLOV> &workLocationList() {
    static std::optional<BWWorkLocationLOV> list;
    static std::once_flag once;
    std::call_once(once, [] {
        const FormMapping *form = catalogForm("IMM1295");
        if (!form) return;
        const QString pdf = resourcePath(QString::fromStdString(form->blank) + QStringLiteral(".pdf"));
        if (pdf.isEmpty()) return;
        try {
            list = Bramwick::workLocationLOV(pdf.toStdString());
        } catch (const BWError &) {
        }
    });
    return list;
}

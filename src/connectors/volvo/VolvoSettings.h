#pragma once

#include "VolvoData.h"

struct TSettingRow;

// The Volvo GDS settings live in T_SETTING row 1, in the columns the other
// web-service DMSs use too: the branch in SubSystemName, the market code in
// APIservice, the dealer in name, the DQP in wsdllocation and the token URL in
// soapaction. The option columns the Volvo service has no use for are stored
// as off.
namespace VolvoSettings {

// Takes the stored values; what the row does not hold keeps its value.
void TakeRow(const TSettingRow &row, TVOLVO_Data &data);
void ToRow(const TVOLVO_Data &data, TSettingRow &row);
// Texts trimmed; URL and token URL end in "/".
TVOLVO_Data Pack(const TVOLVO_Data &entered);

} // namespace VolvoSettings

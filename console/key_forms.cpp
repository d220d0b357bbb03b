/*
 * Holds one process-wide list of key forms; each set replaces it whole.
 */
#include "console/key_forms.h"

#include <utility>

namespace servisy {
namespace {

std::vector<KeyForm> forms_now;

}  // namespace

void set_key_forms(std::vector<KeyForm> forms) { forms_now = std::move(forms); }

KeyForms key_forms() { return forms_now; }

}  // namespace servisy

// Qt's own texts (file dialogs, context menus, standard buttons) in Brazilian Portuguese, as the rest of the
// program speaks. Window thread only.
#pragma once

namespace tecoro {

// Loads Qt's Brazilian Portuguese translations into the running application, once. False when they are not
// installed: Qt's texts then stay in English and nothing else changes.
bool InstalarTraducoesQt();

} // namespace tecoro

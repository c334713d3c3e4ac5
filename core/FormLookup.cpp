/*
 * Turns window and component names into live objects, searching the application's forms afresh on
 * each call. FindForm answers null for a miss, FormNamed builds on it and throws, and ComponentAt
 * goes through FormNamed, so a missing window and a missing component give different messages.
 */
#include "core/FormLookup.h"

namespace core::forms {

ui::Form* FindForm(std::string_view formName) {
    ui::Application* app = ui::Application::current();
    if (!app) return nullptr;
    const std::string className = "T" + std::string(formName);
    for (ui::Form* f : app->Forms())
        if (f->Name() == formName || f->className() == className) return f;
    return nullptr;
}

ui::Form& FormNamed(std::string_view formName) {
    if (ui::Form* f = FindForm(formName)) return *f;
    throw LookupError("Окно \"" + std::string(formName) + "\" не найдено");
}

ui::Object& ComponentAt(std::string_view path) {
    // The first dot splits the path: "Form_Main.CB_DelZ" gives window "Form_Main" and component
    // "CB_DelZ".
    const auto dot = path.find('.');
    if (dot == std::string_view::npos)
        throw LookupError("\"" + std::string(path) + "\" не является именем элемента окна (\"Окно.Элемент\")");
    ui::Form& form = FormNamed(path.substr(0, dot));
    if (ui::Object* c = form.FindComponent(std::string(path.substr(dot + 1)))) return *c;
    throw LookupError("Элемент окна \"" + std::string(path) + "\" не найден");
}

LookupError WrongKind(std::string_view path) {
    return LookupError("Элемент окна \"" + std::string(path) + "\" не того вида, что нужен здесь");
}

}  // namespace core::forms

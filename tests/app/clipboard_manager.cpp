// A minimal X11 clipboard manager for the end-to-end check: it owns CLIPBOARD_MANAGER, and when a program
// that is ending asks it to save the clipboard (SAVE_TARGETS), it takes the text over and serves it from
// then on, as a desktop's clipboard manager does. Run on the server's DISPLAY:
//   clipboard_manager READY_FILE     (READY_FILE is written once the manager owns its selection)
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The one connection shared by atom, notify and main; main sets it before either helper runs.
xcb_connection_t* g_connection = nullptr;

// Interns name with only_if_exists set to 0, so the server creates the atom if it is new. It
// blocks on the round trip and gives XCB_ATOM_NONE when no reply comes.
xcb_atom_t atom(const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(g_connection, 0, std::strlen(name), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(g_connection, cookie, nullptr), std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Answers a selection request by sending SelectionNotify straight to the requestor. A property of
// XCB_ATOM_NONE tells it the conversion was refused; any other value names the property it should
// read. The flush sends the answer at once.
void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t event{};
  event.response_type = XCB_SELECTION_NOTIFY;
  event.time = request.time;
  event.requestor = request.requestor;
  event.selection = request.selection;
  event.target = request.target;
  event.property = property;
  // With propagate 0 and an empty event mask, the event goes to the client that created the
  // requestor window.
  xcb_send_event(g_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(g_connection);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: clipboard_manager READY_FILE\n");
    return 2;
  }
  int screen_number = 0;
  g_connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(g_connection)) return 1;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(g_connection));
  // Steps the roots iterator to the screen that xcb_connect picked from DISPLAY; for example,
  // ":0.1" gives one step.
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_window_t window = xcb_generate_id(g_connection);
  const uint32_t mask_values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  // A 1x1 input-only window that is never mapped. It owns the selections and receives the fetched
  // text as a property.
  xcb_create_window(g_connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask_values);
  const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
  const xcb_atom_t save_targets = atom("SAVE_TARGETS");
  const xcb_atom_t clipboard = atom("CLIPBOARD");
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  const xcb_atom_t targets = atom("TARGETS");
  const xcb_atom_t saved_property = atom("LEXOMIR_SAVED");
  // Ownership is requested and flushed before the ready file appears, so a test that waits for the
  // file finds the request already sent.
  xcb_set_selection_owner(g_connection, window, manager, XCB_CURRENT_TIME);
  xcb_flush(g_connection);
  // Creates an empty file; if it cannot be opened, the manager keeps running anyway.
  if (FILE* ready = std::fopen(argv[1], "w")) std::fclose(ready);

  // saved keeps the last fetched text, even after CLIPBOARD is lost.
  std::string saved;
  bool owns_clipboard = false;
  // Holds the SAVE_TARGETS request until the CLIPBOARD answer comes. While saving is true, a
  // second save request falls through and is refused.
  xcb_selection_request_event_t pending_save{};
  bool saving = false;
  // The loop ends only when xcb_wait_for_event returns null on a broken connection.
  while (xcb_generic_event_t* raw = xcb_wait_for_event(g_connection)) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, std::free);
    // Masking with 0x7f clears the bit that marks events sent by SendEvent, so those are handled
    // like real ones.
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_REQUEST: {
        const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event.get());
        if (request.selection == manager && request.target == save_targets && !saving) {
          // Fetch the text from the program that is ending, then answer it.
          pending_save = request;
          saving = true;
          // Asks the current CLIPBOARD owner to write UTF8_STRING into saved_property on this
          // window, using the requester's timestamp.
          xcb_convert_selection(g_connection, window, clipboard, utf8, saved_property, request.time);
          xcb_flush(g_connection);
        } else if (request.selection == clipboard && owns_clipboard && request.target == targets) {
          // TARGETS is answered as two 32-bit ATOM items.
          const xcb_atom_t offered[] = {targets, utf8};
          xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                              XCB_ATOM_ATOM, 32, 2, offered);
          notify(request, request.property);
        } else if (request.selection == clipboard && owns_clipboard && request.target == utf8) {
          // The length is the byte count, because the format is 8.
          xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, utf8,
                              8, static_cast<uint32_t>(saved.size()), saved.data());
          notify(request, request.property);
        } else {
          // Refuses everything else, including CLIPBOARD requests after ownership was lost.
          notify(request, XCB_ATOM_NONE);
        }
        break;
      }
      case XCB_SELECTION_NOTIFY: {
        const auto& answer = *reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
        // Ignores answers that belong to no pending save.
        if (!saving || answer.selection != clipboard) break;
        if (answer.property != XCB_ATOM_NONE) {
          // delete is 1, so the property is removed once it is read. long_length counts 32-bit
          // units, so up to 64 MiB is read.
          const xcb_get_property_cookie_t cookie = xcb_get_property(g_connection, 1, window, saved_property,
                                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24);
          std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
              xcb_get_property_reply(g_connection, cookie, nullptr), std::free);
          if (reply) {
            saved.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
            // CLIPBOARD is taken only after the text is held, so it is never served empty. A
            // failed read leaves ownership as it was.
            xcb_set_selection_owner(g_connection, window, clipboard, XCB_CURRENT_TIME);
            owns_clipboard = true;
          }
        }
        // The ending program is answered whether or not the text arrived. Clearing saving then
        // lets the next save request through.
        notify(pending_save, pending_save.property);
        saving = false;
        break;
      }
      case XCB_SELECTION_CLEAR:
        // Another client took CLIPBOARD; the manager stops serving it.
        owns_clipboard = false;
        break;
      default:
        break;
    }
  }
  return 0;
}

// The six field editors on F1 to F6. Each paints an entry field over the
// value, reads a line, asks "Save this Change [y/N]" and on a yes stores
// the value in slot CurrentRecord and sets Modified. Each reads and draws
// through the console: Throws BreakRequest.
#pragma once

#include "editor/editor_session.h"
#include "userfile/record_fields.h"

// The editor of one field, by its kind. Throws BreakRequest.
void EditField(EditorSession& session, const FieldDescription& field);

// F1 to F6, each by its field. Throws BreakRequest.
inline void EditName(EditorSession& session) {
  EditField(session, Field(FieldId::Name));
}
inline void EditHighScore(EditorSession& session) {
  EditField(session, Field(FieldId::HighScore));
}
inline void EditNextQuestion(EditorSession& session) {
  EditField(session, Field(FieldId::NextQuestion));
}
inline void EditTimesPlayed(EditorSession& session) {
  EditField(session, Field(FieldId::TimesPlayed));
}
inline void EditLastPlayed(EditorSession& session) {
  EditField(session, Field(FieldId::LastPlayed));
}
inline void EditCumulative(EditorSession& session) {
  EditField(session, Field(FieldId::Cumulative));
}

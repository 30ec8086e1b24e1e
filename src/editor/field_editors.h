// The six field editors on F1 to F6. Each paints an entry field over the
// value, reads a line, asks "Save this Change [y/N]" and on a yes stores
// the value in slot CurrentRecord and sets Modified.
#pragma once

void EditName();
void EditHighScore();
void EditNextQuestion();
void EditTimesPlayed();
void EditLastPlayed();
void EditCumulative();

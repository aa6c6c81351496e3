# A second Tk program whose label offers one file the way file managers do: a text/uri-list
# entry, file:// with %-encoding. Usage: wish8.6 dragsource.tcl URI X Y
# Prints the label's place on the screen (x y width height) once it is shown.
package require tkdnd
lassign $argv uri x y
wm geometry . 160x80+$x+$y
label .source -text "drag me" -bg yellow
pack .source -fill both -expand 1
tkdnd::drag_source register .source DND_Files
# The URI stays in a variable: tkdnd maps %-codes in the binding's text.
bind .source <<DragInitCmd>> {list copy DND_Files [list $::uri]}
update
puts "[winfo rootx .source] [winfo rooty .source] [winfo width .source] [winfo height .source]"
flush stdout

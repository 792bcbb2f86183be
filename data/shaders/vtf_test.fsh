#version 450 core
in vec4 v_Fetched;
out vec4 out_Colour;
void main() {
    out_Colour = v_Fetched;
}

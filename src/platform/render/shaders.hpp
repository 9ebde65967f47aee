// Private to the render backend: the GLSL sources, written once for both OpenGL 3.3 core and
// OpenGL ES 3.0; the renderer puts the version line (and ES precisions) in front at run time.
#pragma once

namespace platform::shaders {

inline constexpr const char* desktopPrefix = "#version 330 core\n";
inline constexpr const char* esPrefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Meshes: lit by the directional and point lights and the ambient term, or unlit.
inline constexpr const char* meshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance: the model matrix and the normal matrix, so that runs of one mesh and material
// go in one draw.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

// The lighting of lit meshes, shared by the programs lit per pixel and per vertex. The renderer
// builds one program per count of lights (and with or without the highlight), putting
// DIRECTIONAL_LIGHTS, POINT_LIGHTS and SPECULAR in front: loops of a known length unroll and read
// the light arrays at fixed places, where loops over a uniform count made the software renderer
// run every light's lighting through indirect reads, at twice the cost.
inline constexpr const char* lighting = R"(
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uShininess;  // exponent, above 0 in the programs with SPECULAR
uniform float uSpecular;
uniform vec3 uDirectionalToward[2];
uniform vec3 uDirectionalColour[2];
uniform vec3 uPointPosition[8];
uniform vec3 uPointColour[8];
uniform float uPointRange[8];

void addLight(vec3 n, vec3 v, vec3 l, vec3 colour, inout vec3 diffuse, inout vec3 specular) {
    float lambert = max(dot(n, l), 0.0);
    diffuse += colour * lambert;
#if SPECULAR
    if (lambert > 0.0) {
        vec3 h = normalize(l + v);
        specular += colour * pow(max(dot(n, h), 0.0), uShininess) * uSpecular;
    }
#endif
}

// The light at a point of a surface facing n (unit length): what multiplies its colour, and
// the highlight added to it.
void lightAt(vec3 world, vec3 n, out vec3 diffuse, out vec3 specular) {
    vec3 v = normalize(uCameraPosition - world);
    diffuse = uAmbient;
    specular = vec3(0.0);
    for (int i = 0; i < DIRECTIONAL_LIGHTS; ++i)
        addLight(n, v, uDirectionalToward[i], uDirectionalColour[i], diffuse, specular);
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        vec3 d = uPointPosition[i] - world;
        float dist = length(d);
        float f = clamp(1.0 - dist / max(uPointRange[i], 0.0001), 0.0, 1.0);
        addLight(n, v, d / max(dist, 0.0001), uPointColour[i] * f * f, diffuse, specular);
    }
}
)";

// Lit per pixel (the lighting above in front of it).
inline constexpr const char* meshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColour;
out vec4 fragColour;

void main() {
    vec4 base = texture(uTexture, vUv) * uColour;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 diffuse, specular;
    lightAt(vWorld, n, diffuse, specular);
    fragColour = vec4(base.rgb * diffuse + specular, base.a);
}
)";

// Lit per vertex (the lighting above in front of the vertex shader), for large one-sided
// surfaces whose light changes slowly across them, finely enough split (the ground): the light
// is worked out at the corners and carried across, so that each of the pixels that cover most of
// the screen costs what an unlit one does.
inline constexpr const char* vertexLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec2 vUv;
out vec3 vDiffuse;
out vec3 vSpecular;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    lightAt(world.xyz, normalize(aNormalMatrix * aNormal), vDiffuse, vSpecular);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* vertexLitFragment = R"(
in vec2 vUv;
in vec3 vDiffuse;
in vec3 vSpecular;
uniform sampler2D uTexture;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    vec4 base = texture(uTexture, vUv) * uColour;
    fragColour = vec4(base.rgb * vDiffuse + vSpecular, base.a);
}
)";

// Unlit meshes (the sky, the backdrop, the water): colour times texture and nothing else, so the
// software renderer does not run the lighting for the surfaces that cover most of the screen.
inline constexpr const char* unlitFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUv) * uColour;
}
)";

// Particles and screen quads: positions already final, colour per vertex.
inline constexpr const char* spriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aMask;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
out float vMask;
void main() {
    vUv = aUv;
    vColour = aColour;
    vMask = aMask;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* spriteFragment = R"(
in vec2 vUv;
in vec4 vColour;
in float vMask;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    // 0: textured; 1: coverage in the texture's alpha with the quad's own colour; 2: plain
    // colour (so untextured quads batch with whatever texture is bound); 3: coverage in a
    // one-channel texture's red (the glyph atlases).
    vec4 t = vMask > 1.5 && vMask < 2.5 ? vec4(1.0) : texture(uTexture, vUv);
    if (vMask > 0.5 && vMask < 1.5) t = vec4(1.0, 1.0, 1.0, t.a);
    if (vMask > 2.5) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColour = t * vColour;
}
)";

}  // namespace platform::shaders

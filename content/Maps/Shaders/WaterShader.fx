// Ocean water of the engine's shader water. The grid under the camera is
// lifted by a wave travelling in the movement direction; the pixel shader
// bends the surface normal by the animated volume normal map and the tiled
// detail normal map, then mixes the water colour with the reflection by the
// Fresnel lookup, adds the Phong highlight and the foam on the crests. The
// reflection is the sky picture looked up along the bounced view, or, when
// the engine draws the mirrored world into stage 0 (ProjectedReflection 1),
// that picture at the pixel's own place on the screen, shifted by the waves.
// The seven textures come from the material's stages.

float4x4 gWVP : WorldViewProjection;
float4x4 gWorld : World;
float4 gEye : EYEPOS;
float gTime : Time0_X;

float4 WaterColor = {0.01, 0.16, 0.19, 0.0};
float WaveAmplitude = 0.7;
float WaveAnimationSpeed = 6.0;
float WaveMovementDirectionX = 0.0;
float WaveMovementDirectionY = 1.0;
float ParallaxAmount = 0.1;
float HalfParallaxAmount = 0.05;
float TileFactor = 50.0;
float WaveSpeed = 5.0;
float CameraScaleFactor = 0.1;
float ProjectedReflection = 0.0;

sampler2D sReflection : register(s0);
sampler3D sVolumeNormals : register(s1);
sampler2D sFoamMask : register(s2);
sampler2D sDetailNormals : register(s3);
sampler2D sPhong : register(s4);
sampler2D sFresnel : register(s5);
sampler2D sFoam : register(s6);

struct VS_IN {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct VS_OUT {
    float4 position : POSITION;
    float2 tiled : TEXCOORD0;
    float3 toEye : TEXCOORD1;
    float crest : TEXCOORD2;
    float4 screen : TEXCOORD3;
};

VS_OUT vsWater(VS_IN i) {
    VS_OUT o;
    float4 world = mul(float4(i.position, 1.0), gWorld);
    float2 direction = float2(WaveMovementDirectionX, WaveMovementDirectionY);
    float phase = dot(world.xz, direction) * CameraScaleFactor - gTime * WaveSpeed * 0.1;
    float wave = sin(phase);
    float3 lifted = i.position + float3(0.0, WaveAmplitude * wave, 0.0);
    o.position = mul(float4(lifted, 1.0), gWVP);
    o.tiled = world.xz * CameraScaleFactor / TileFactor * 8.0 + direction * gTime * 0.01;
    o.toEye = gEye.xyz - world.xyz;
    o.crest = wave * 0.5 + 0.5;
    o.screen = o.position;
    return o;
}

struct PS_IN {
    float2 tiled : TEXCOORD0;
    float3 toEye : TEXCOORD1;
    float crest : TEXCOORD2;
    float4 screen : TEXCOORD3;
};

float4 psWater(PS_IN i) : COLOR {
    float3 eye = normalize(i.toEye);
    float2 shifted = i.tiled + eye.xz * (ParallaxAmount * i.crest - HalfParallaxAmount);
    float slice = frac(i.crest * 0.25 + WaveAnimationSpeed * 0.001);
    float3 wave = tex3D(sVolumeNormals, float3(shifted * 0.25, slice)).xzy * 2.0 - 1.0;
    float3 detail = tex2D(sDetailNormals, shifted).xzy * 2.0 - 1.0;
    float3 normal = normalize(wave + detail * 0.5 + float3(0.0, 2.0, 0.0));
    float facing = saturate(dot(normal, eye));
    float fresnel = tex2D(sFresnel, float2(facing, 0.5)).r;
    float3 bounce = reflect(-eye, normal);
    float2 along = float2(bounce.x * 0.5 + 0.5, 1.0 - saturate(bounce.y));
    float2 onScreen = i.screen.xy / i.screen.w * float2(0.5, -0.5) + 0.5 + normal.xz * 0.02;
    float3 sky = tex2D(sReflection, lerp(along, onScreen, ProjectedReflection)).rgb;
    float highlight = tex2D(sPhong, float2(saturate(bounce.y), 0.5)).r;
    float foam = tex2D(sFoam, float2(i.crest, 0.5)).r * tex2D(sFoamMask, shifted).r;
    float3 colour = lerp(WaterColor.rgb, sky, fresnel) + highlight + foam;
    return float4(saturate(colour), 0.9);
}

technique OceanWater {
    pass P0 {
        VertexShader = compile vs_2_0 vsWater();
        PixelShader = compile ps_2_0 psWater();
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
    }
}
